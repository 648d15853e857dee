#pragma once

#include "platform/SecretStore.h"

#include <QHash>
#include <QMutex>
#include <QStringList>
#include <QWaitCondition>

#include <memory>
#include <optional>
#include <vector>

class QThread;

// SecretStore over the desktop's Secret Service (gnome-keyring, KWallet's bridge, …):
// items carry the attributes {service, account} and live in the default collection.
// Values go through libsecret (its session keeps them encrypted on the bus); whether
// an item exists is asked on the session bus directly, which needs neither. Locked
// items or a locked default collection answer "unavailable" instead of asking the
// user to unlock, because an unlock prompt would block the main thread.
class LibsecretStore final : public SecretStore
{
public:
    LibsecretStore();
    ~LibsecretStore() override;

    // Asks on a worker thread, while the program goes on starting, whether each of
    // `accounts` is stored. The first `presence` of each then finds its answer waiting,
    // or waits for just that answer; each answer serves once, and a write of the
    // account drops it. Needs the application object.
    void prepareInBackground(const QStringList &accounts);

    ReadResult read(const QString &account) override;
    Status presence(const QString &account) override;
    bool write(const QString &account, const QString &value) override;
    // Read on a worker begun when the event loop next turns: loading libsecret and
    // opening its session would only slow a start still in progress.
    void readInBackground(const QString &account, QObject *context,
                          std::function<void(const ReadResult &)> done) override;

private:
    ReadResult readNow(const QString &account);
    std::optional<Status> takeEarly(const QString &account);

    std::unique_ptr<QThread> m_worker;
    std::vector<std::unique_ptr<QThread>> m_readers;
    QMutex m_earlyMutex;
    QWaitCondition m_earlyArrived;
    bool m_workerDone = false;
    // An account is a key here from the start; its answer arrives later.
    QHash<QString, std::optional<Status>> m_earlyPresence;
};
