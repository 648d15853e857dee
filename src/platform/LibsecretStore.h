#pragma once

#include "platform/SecretStore.h"

// SecretStore over the desktop's Secret Service (gnome-keyring, KWallet's bridge, …)
// through libsecret: items carry the attributes {service, account} and live in the
// default collection. Locked items or a locked default collection answer
// "unavailable" instead of asking the user to unlock, because an unlock prompt would
// block the main thread.
class LibsecretStore final : public SecretStore
{
public:
    ReadResult read(const QString &account) override;
    bool write(const QString &account, const QString &value) override;
};
