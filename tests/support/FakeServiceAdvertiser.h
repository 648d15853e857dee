/*
 * Appends one entry per call to a public list, so a test can compare the whole sequence of
 * announcements and withdrawals.
 */
#pragma once

#include "platform/ServiceAdvertiser.h"

#include <QList>
#include <QString>

// Records what would be announced on the local network.
class FakeServiceAdvertiser final : public ServiceAdvertiser
{
public:
    struct Call
    {
        enum Kind { Advertise, Withdraw } kind;
        QString name;
        QString type;
        quint16 port = 0;
        // Compares all four fields; a withdrawal matches only with empty strings and port 0.
        friend bool operator==(const Call &, const Call &) = default;
    };

    void advertise(const QString &name, const QString &type, quint16 port) override
    {
        calls.append({Call::Advertise, name, type, port});
    }
    void withdraw() override { calls.append({Call::Withdraw, {}, {}, 0}); }

    QList<Call> calls;
};
