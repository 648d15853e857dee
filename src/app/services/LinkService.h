#pragma once

#include "companion/MacMessage.h"
#include "companion/PhoneMessage.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QUuid>

#include <functional>
#include <optional>

// The companion link as the controller uses it: a listener that companions reach
// with the pairing code, the list of companions that said hello, and messages to
// all of them or to one. Events arrive on the main thread; nothing here fails to
// the caller (a listener that cannot listen says so in `problem`).
class LinkService : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QList<LinkService::Peer> peers READ peers NOTIFY peersChanged)
    Q_PROPERTY(quint16 port READ port NOTIFY portChanged)
    Q_PROPERTY(std::optional<QString> problem READ problem NOTIFY problemChanged)

public:
    // A linked companion: its connection's id and the name from its hello.
    struct Peer
    {
        QUuid id;
        QString name;
        friend bool operator==(const Peer &, const Peer &) = default;
    };

    static constexpr quint16 defaultPort = 47611;

    using QObject::QObject;

    // The code the link's encryption is made from; set before start.
    virtual void setCode(const QString &code) = 0;
    // The name the listener is advertised under; set before start.
    virtual void setServiceName(const QString &name) = 0;
    // Listens on the port, or on any free port when none is given or it is taken.
    virtual void start(std::optional<quint16> port) = 0;
    // Closes the listener and every connection; the peers go.
    virtual void stop() = 0;

    // In the order they first said hello.
    virtual QList<Peer> peers() const = 0;
    // The port the listener is ready on; 0 before.
    virtual quint16 port() const = 0;
    // Why the link is not listening; none while it listens.
    virtual std::optional<QString> problem() const = 0;

    // To every companion that said hello; nothing is sent while none has.
    virtual void broadcast(const MacMessage &message) = 0;
    // To one connection, hello or not; an unknown id is ignored.
    virtual void send(const MacMessage &message, const QUuid &connection) = 0;

    // After a companion's hello was recorded (peer added or renamed).
    std::function<void(const QUuid &connection)> onHello;
    // Every decoded message other than hello.
    std::function<void(const QUuid &connection, const PhoneMessage &message)> onMessage;

Q_SIGNALS:
    void peersChanged();
    void portChanged();
    void problemChanged();
};
