/*
 * Answers settings reads over D-Bus from one optional value, served on a session-bus connection
 * separate from the code under test. Both read slots go through value(), which yields the colour
 * scheme or sends the error reply itself. The constructor exports the object before it asks for
 * the name, so a caller that finds the name also finds the object.
 */
#include "FakePortal.h"

#include "platform/Appearance.h"

#include <QDBusMessage>
#include <QTest>

QDBusVariant FakePortal::ReadOne(const QString &nameSpace, const QString &key)
{
    if (!readOne) {
        sendErrorReply(QDBusError::UnknownMethod, QStringLiteral("no such method"));
        return {};
    }
    return value(nameSpace, key);
}

QDBusVariant FakePortal::Read(const QString &nameSpace, const QString &key)
{
    const QDBusVariant inner = value(nameSpace, key);
    // Read nests the value one level deeper than ReadOne: with scheme 1, ReadOne answers
    // variant(1) and Read answers variant(variant(1)).
    return QDBusVariant(QVariant::fromValue(inner));
}

QDBusVariant FakePortal::value(const QString &nameSpace, const QString &key)
{
    if (!scheme || nameSpace != QLatin1String("org.freedesktop.appearance") || key != QLatin1String("color-scheme")) {
        sendErrorReply(QStringLiteral("org.freedesktop.portal.Error.NotFound"), QStringLiteral("not found"));
        // After an error reply Qt ignores the slot's return value, so this empty variant is not
        // sent.
        return {};
    }
    return QDBusVariant(QVariant::fromValue(*scheme));
}

// Live instances need different connection names, since Qt hands back the existing connection for
// a name already in use.
PortalOnBus::PortalOnBus(const QString &connectionName, bool own)
    : m_name(connectionName)
    , m_bus(QDBusConnection::connectToBus(QDBusConnection::SessionBus, connectionName))
{
    m_bus.registerObject(QLatin1String(Appearance::portalPath), &portal, QDBusConnection::ExportAllSlots);
    if (own)
        m_owned = m_bus.registerService(QLatin1String(Appearance::portalService));
}

PortalOnBus::~PortalOnBus()
{
    m_bus.unregisterService(QLatin1String(Appearance::portalService));
    m_bus.unregisterObject(QLatin1String(Appearance::portalPath));
    QDBusConnection::disconnectFromBus(m_name);
}

void PortalOnBus::announce(const QString &nameSpace, const QString &key, const QVariant &value)
{
    QDBusMessage signal = QDBusMessage::createSignal(QLatin1String(Appearance::portalPath),
                                                     QLatin1String(Appearance::portalInterface),
                                                     QStringLiteral("SettingChanged"));
    signal << nameSpace << key << QVariant::fromValue(QDBusVariant(value));
    QVERIFY(m_bus.send(signal));
}
