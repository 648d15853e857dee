#pragma once

#include "platform/SecretStore.h"

#include <memory>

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

    ReadResult read(const QString &account) override;
    bool write(const QString &account, const QString &value) override;

private:
    std::unique_ptr<QThread> m_connecting;
};
