#pragma once

#include "platform/SecretStore.h"

#include <QHash>
#include <QMutex>
#include <QStringList>
#include <QWaitCondition>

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

    // Asks the keyring on a worker thread while the program goes on starting: first
    // whether each of `presence` is stored (no session needed, so that answer comes
    // soonest), then, with the session open, the value of each of `values`. The first
    // `presence` or `read` of each account then finds its answer waiting, or waits for
    // just that answer. Each answer serves once; a write of the account drops it.
    void prepareInBackground(const QStringList &presence, const QStringList &values);

    ReadResult read(const QString &account) override;
    Status presence(const QString &account) override;
    bool write(const QString &account, const QString &value) override;

private:
    ReadResult readNow(const QString &account);
    Status presenceNow(const QString &account);
    template<typename Answer>
    std::optional<Answer> takeEarly(QHash<QString, std::optional<Answer>> &answers, const QString &account);

    std::unique_ptr<QThread> m_worker;
    QMutex m_earlyMutex;
    QWaitCondition m_earlyArrived;
    bool m_workerDone = false;
    // An account is a key here from the start; its answer arrives later.
    QHash<QString, std::optional<Status>> m_earlyPresence;
    QHash<QString, std::optional<ReadResult>> m_earlyReads;
};
