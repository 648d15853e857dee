#pragma once

#include "platform/SecretStore.h"

#include <QHash>
#include <QStringList>

// An in-memory secret store. `available` false answers like a locked or absent
// keyring; `failWrites` makes writes fail and leaves the old values in place.
class FakeSecretStore final : public SecretStore
{
public:
    bool available = true;
    bool failWrites = false;
    QHash<QString, QString> items;
    // Every account written, in order (empty values included).
    QStringList writes;

    ReadResult read(const QString &account) override
    {
        if (!available)
            return {Status::Unavailable, {}};
        const auto found = items.constFind(account);
        if (found == items.cend())
            return {Status::NotFound, {}};
        return {Status::Found, *found};
    }

    bool write(const QString &account, const QString &value) override
    {
        writes << account;
        if (!available || failWrites)
            return false;
        if (value.isEmpty())
            items.remove(account);
        else
            items.insert(account, value);
        return true;
    }
};
