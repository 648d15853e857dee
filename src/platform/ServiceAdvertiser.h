#pragma once

#include <QString>

// Announces a network service on the local network (DNS-SD over mDNS) so that
// companions find it without typing an address. Announcing is best effort: a
// failure is logged by the implementation and never stops the service itself.
class ServiceAdvertiser
{
public:
    virtual ~ServiceAdvertiser() = default;

    // Announces `name` of `type` (such as "_brindlark._tcp") on `port`, in place
    // of whatever this advertiser announced before.
    virtual void advertise(const QString &name, const QString &type, quint16 port) = 0;
    // Takes the announcement back; nothing when there is none.
    virtual void withdraw() = 0;
};
