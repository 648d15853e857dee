#include "platform/WindowActivations.h"

#include "platform/DBusSignal.h"
#include "platform/Log.h"

#include <QDBusConnection>
#include <QDBusMessage>

namespace {

// The name Qt's accessibility bridge gives its connection to the accessibility bus.
const QString bridgeConnection = QStringLiteral("a11y");
const QString windowEvents = QStringLiteral("org.a11y.atspi.Event.Window");

const Logger &windowLog()
{
    static const Logger logger(QStringLiteral("accessibility"));
    return logger;
}

} // namespace

bool WindowActivations::listen()
{
    if (m_listening)
        return true;
    QDBusConnection bus(bridgeConnection);
    if (!bus.isConnected())
        return false;
    // Any sender, any path: the signals every application broadcasts.
    const bool activate = DBusSignal::connect(bus, QString(), QString(), windowEvents, QStringLiteral("Activate"), this,
                                              SLOT(activate(QDBusMessage)), windowLog());
    const bool deactivate = DBusSignal::connect(bus, QString(), QString(), windowEvents, QStringLiteral("Deactivate"),
                                                this, SLOT(deactivate(QDBusMessage)), windowLog());
    m_listening = activate && deactivate;
    return m_listening;
}

void WindowActivations::activate(const QDBusMessage &)
{
    Q_EMIT activated();
}

void WindowActivations::deactivate(const QDBusMessage &)
{
    Q_EMIT deactivated();
}
