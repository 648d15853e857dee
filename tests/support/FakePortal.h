#pragma once

#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusVariant>
#include <QObject>
#include <QString>

#include <optional>

// The desktop's settings portal as a desktop provides it, answering the colour
// scheme; `readOne` off stands for a portal before version 2.
class FakePortal : public QObject, protected QDBusContext
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")

public:
    std::optional<uint> scheme; // none: the portal does not know the key
    bool readOne = true;

public Q_SLOTS:
    QDBusVariant ReadOne(const QString &nameSpace, const QString &key);
    QDBusVariant Read(const QString &nameSpace, const QString &key);

private:
    QDBusVariant value(const QString &nameSpace, const QString &key);
};

// A portal on a session-bus connection of its own, so the appearance talks to it
// through the bus; `own` off leaves the portal's name to someone else.
class PortalOnBus
{
public:
    explicit PortalOnBus(const QString &connectionName, bool own = true);
    ~PortalOnBus();
    PortalOnBus(const PortalOnBus &) = delete;
    PortalOnBus &operator=(const PortalOnBus &) = delete;

    // Whether it holds the portal's name on the bus.
    bool owned() const { return m_owned; }
    // Sends the portal's SettingChanged signal.
    void announce(const QString &nameSpace, const QString &key, const QVariant &value);

    FakePortal portal;

private:
    QString m_name;
    QDBusConnection m_bus;
    bool m_owned = false;
};
