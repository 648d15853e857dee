#pragma once

#include <QString>

#include <functional>

#include <optional>

class QObject;

// The program's secrets (the Anthropic API key, the pairing code, the hosted-service
// token, …), each a text stored under the service "app.brindlark" and an account name.
// Reads tell three answers apart: a value, no such item, or a store that cannot be
// asked (no Secret Service, a locked keyring, a D-Bus error). Callers must never take
// "unavailable" for "absent": overwriting a secret that is merely locked loses it.
// Synchronous (but for `readInBackground`), main thread; nothing ever prompts the user.
class SecretStore
{
public:
    enum class Status { Found, NotFound, Unavailable };

    struct ReadResult
    {
        Status status = Status::NotFound;
        QString value; // set only when Found

        bool found() const { return status == Status::Found; }
        bool unavailable() const { return status == Status::Unavailable; }
        // The value when found, else none.
        std::optional<QString> valueIfFound() const
        {
            return status == Status::Found ? std::optional<QString>(value) : std::nullopt;
        }
        friend bool operator==(const ReadResult &, const ReadResult &) = default;
    };

    static constexpr const char *service = "app.brindlark";

    virtual ~SecretStore() = default;

    // The text stored for the account. An item whose bytes are not UTF-8 is unusable
    // and reads as not found.
    virtual ReadResult read(const QString &account) = 0;

    // Whether the account holds a secret, without fetching it: a store may answer this
    // sooner than a read. An item whose bytes turn out not to be text still counts.
    virtual Status presence(const QString &account) { return read(account).status; }
    // Reads the account when it suits the store and hands the answer to `done` on the
    // thread of `context`, never once `context` is gone. By default the read is made
    // at once and `done` runs before this returns.
    virtual void readInBackground(const QString &account, QObject *context,
                                  std::function<void(const ReadResult &)> done)
    {
        static_cast<void>(context);
        done(read(account));
    }

    // Stores the text for the account, replacing any old one in one step, so a failed
    // write leaves the old secret in place. An empty text deletes the item; deleting
    // what is not there succeeds. True when the store now holds what was asked.
    virtual bool write(const QString &account, const QString &value) = 0;
};
