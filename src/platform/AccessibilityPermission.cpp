#include "platform/AccessibilityPermission.h"

#include "platform/Log.h"

#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusReply>
#include <QDBusVariant>
#include <QProcess>
#include <QSettings>
#include <QStandardPaths>

namespace {

const Logger &accessibilityLogger()
{
    static const Logger logger(QStringLiteral("accessibility"));
    return logger;
}

const QString busService = QStringLiteral("org.a11y.Bus");
const QString busPath = QStringLiteral("/org/a11y/bus");

// A launcher that hangs must not freeze the caller for D-Bus's default 25 s.
constexpr int callTimeoutMs = 2000;

} // namespace

void AccessibilityPermission::requestOnce(AccessibilityPermission &permission, QSettings &settings,
                                          const Prompt &prompt)
{
    if (settings.value(QLatin1String(askedKey), false).toBool()) {
        if (!permission.switchOn())
            permission.openSettings();
        return;
    }
    settings.setValue(QLatin1String(askedKey), true);
    if (permission.isGranted() || !prompt)
        return;
    prompt([&permission](bool accepted) {
        if (accepted)
            permission.switchOn();
    });
}

std::optional<AtspiAccessibilityPermission::Questions> AtspiAccessibilityPermission::ask()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return std::nullopt;
    QDBusMessage address = QDBusMessage::createMethodCall(busService, busPath, busService, QStringLiteral("GetAddress"));
    QDBusMessage get = QDBusMessage::createMethodCall(busService, busPath, QStringLiteral("org.freedesktop.DBus.Properties"),
                                                      QStringLiteral("Get"));
    get << QStringLiteral("org.a11y.Status") << QStringLiteral("IsEnabled");
    // Both questions go out at once: one wait for the two answers.
    return Questions{bus.asyncCall(address, callTimeoutMs), bus.asyncCall(get, callTimeoutMs)};
}

void AtspiAccessibilityPermission::askAhead()
{
    std::optional<Questions> questions = ask();
    const std::lock_guard lock(m_aheadMutex);
    m_ahead = std::move(questions);
}

bool AtspiAccessibilityPermission::isGranted()
{
    std::optional<Questions> questions;
    {
        const std::lock_guard lock(m_aheadMutex);
        questions = std::exchange(m_ahead, std::nullopt);
    }
    if (!questions)
        questions = ask();
    if (!questions)
        return false;
    questions->address.waitForFinished();
    questions->enabled.waitForFinished();
    const QDBusReply<QString> reply(questions->address.reply());
    if (!reply.isValid() || reply.value().isEmpty())
        return false;
    const QDBusReply<QDBusVariant> enabled(questions->enabled.reply());
    return enabled.isValid() && enabled.value().variant().toBool();
}

bool AtspiAccessibilityPermission::switchOn()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return false;
    QDBusMessage set = QDBusMessage::createMethodCall(busService, busPath, QStringLiteral("org.freedesktop.DBus.Properties"),
                                                      QStringLiteral("Set"));
    set << QStringLiteral("org.a11y.Status") << QStringLiteral("IsEnabled") << QVariant::fromValue(QDBusVariant(true));
    const QDBusMessage reply = bus.call(set, QDBus::Block, callTimeoutMs);
    if (reply.type() == QDBusMessage::ErrorMessage) {
        accessibilityLogger().error(QStringLiteral("could not switch the accessibility interface on: %1"),
                                    {Logger::pub(reply.errorMessage())});
        return false;
    }
    accessibilityLogger().info(QStringLiteral("accessibility interface switched on"));
    return true;
}

bool AtspiAccessibilityPermission::openSettings()
{
    // The desktops' own accessibility pages, tried in this order.
    const struct
    {
        const char *program;
        QStringList arguments;
    } pages[] = {
        {"gnome-control-center", {QStringLiteral("universal-access")}},
        {"systemsettings", {QStringLiteral("kcm_access")}},
        {"xfce4-accessibility-settings", {}},
        {"mate-at-properties", {}},
    };
    for (const auto &page : pages) {
        const QString program = QStandardPaths::findExecutable(QLatin1String(page.program));
        if (!program.isEmpty() && QProcess::startDetached(program, page.arguments))
            return true;
    }
    accessibilityLogger().info(QStringLiteral("no accessibility settings page to open"));
    return false;
}
