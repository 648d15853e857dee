#pragma once

#include "platform/ServiceAdvertiser.h"

#include <QDBusConnection>
#include <QObject>
#include <QString>

class QDBusMessage;
class QDBusPendingCall;
class QDBusServiceWatcher;

// Announces a service through the Avahi daemon's D-Bus interface on the system
// bus. Every call is asynchronous and every reply comes back on the main thread.
// Brindlark never starts the daemon: without a system bus or without Avahi on it,
// one line says the service is not announced (once per advertise) and nothing
// else happens. The daemon going away and coming back, a restart of its
// server and a name taken by another computer are followed by themselves.
class AvahiAdvertiser final : public QObject, public ServiceAdvertiser
{
    Q_OBJECT

public:
    // The longest DNS-SD instance name in bytes; longer names are cut between characters.
    static constexpr int maximumNameBytes = 63;

    explicit AvahiAdvertiser(QObject *parent = nullptr);
    ~AvahiAdvertiser() override;

    void advertise(const QString &name, const QString &type, quint16 port) override;
    void withdraw() override;

    // The name as announced: cut to 63 bytes of UTF-8 at a character boundary.
    static QString cutName(const QString &name);

private Q_SLOTS:
    void serverStateChanged(int state, const QString &error);
    void groupStateChanged(const QDBusMessage &message);

private:
    void watchDaemon();
    void newGroup();
    void addService();
    void resetAndAdd();
    void commit();
    void takeAlternativeName();
    void forgetGroup(bool free);
    // Runs `done` with the reply when it belongs to the current announcement.
    template <typename Done>
    void whenAnswered(const QDBusPendingCall &call, Done done);
    void notAdvertised(const QString &reason);

    QDBusConnection m_bus;
    QDBusServiceWatcher *m_daemonWatcher = nullptr;
    bool m_watching = false;
    bool m_active = false;
    bool m_creatingGroup = false;
    bool m_reported = false;
    quint64 m_generation = 0;
    QString m_group;
    QString m_name;
    QString m_type;
    quint16 m_port = 0;
};
