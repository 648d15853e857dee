#pragma once

#include "platform/SecretStore.h"

#include <QHash>
#include <QPointer>
#include <QStringList>

#include <utility>

// An in-memory secret store. `available` false answers like a locked or absent
// keyring; `failWrites` makes writes fail and leaves the old values in place;
// `deferReads` holds background reads until `finishDeferredReads`, which answers them
// from the store as it is then.
class FakeSecretStore final : public SecretStore
{
public:
    bool available = true;
    bool failWrites = false;
    bool deferReads = false;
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

    void readInBackground(const QString &account, QObject *context,
                          std::function<void(const ReadResult &)> done) override
    {
        if (!deferReads) {
            done(read(account));
            return;
        }
        m_deferred.append({account, QPointer<QObject>(context), std::move(done)});
    }

    void finishDeferredReads()
    {
        const QList<Deferred> pending = std::exchange(m_deferred, {});
        for (const Deferred &read : pending) {
            if (read.context)
                read.done(this->read(read.account));
        }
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

private:
    struct Deferred
    {
        QString account;
        QPointer<QObject> context;
        std::function<void(const ReadResult &)> done;
    };
    QList<Deferred> m_deferred;
};
