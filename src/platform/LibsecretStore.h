#pragma once

#include "platform/SecretStore.h"

#include <QHash>
#include <QMutex>
#include <QStringList>

#include <memory>
#include <optional>

class QThread;

// SecretStore over the desktop's Secret Service (gnome-keyring, KWallet's bridge, …)
// through libsecret: items carry the attributes {service, account} and live in the
// default collection. Locked items or a locked default collection answer
// "unavailable" instead of asking the user to unlock, because an unlock prompt would
// block the main thread.
class LibsecretStore final : public SecretStore
{
public:
    LibsecretStore();
    ~LibsecretStore() override;

    // Connects to the Secret Service and opens its session on a worker thread, while
    // the program goes on starting: the first read then finds the connection ready
    // instead of setting it up on the main thread. Reads never wait for it.
    void connectInBackground();

    // Reads `accounts` on a worker thread once the connection is up, so that the first
    // read of each finds its answer waiting instead of asking the keyring on the main
    // thread. Each answer serves one read only; a write of the account drops it.
    void readInBackground(const QStringList &accounts);

    ReadResult read(const QString &account) override;
    bool write(const QString &account, const QString &value) override;

private:
    ReadResult readNow(const QString &account);
    std::optional<ReadResult> takeEarlyRead(const QString &account);

    std::unique_ptr<QThread> m_connecting;
    std::unique_ptr<QThread> m_reading;
    QMutex m_earlyMutex;
    QHash<QString, ReadResult> m_earlyReads;
};
