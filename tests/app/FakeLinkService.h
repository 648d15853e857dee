/*
 * Replaces the companion link with plain lists: outgoing messages are appended to broadcasts or
 * sent, and the getters return what the test put in the fields. Incoming traffic goes through
 * deliver() and hello(), which run the service's callbacks before they return.
 */
#pragma once

#include "app/services/LinkService.h"

#include <QList>
#include <QStringList>

#include <utility>

// Records what the controller sends; the test sets the peers and delivers messages.
class FakeLinkService final : public LinkService
{
public:
    QString code;
    QString serviceName;
    // One entry for each start() call; an empty optional is a start that named no port.
    QList<std::optional<quint16>> starts;
    int stops = 0;
    QList<MacMessage> broadcasts;
    QList<std::pair<MacMessage, QUuid>> sent;
    QList<Peer> peerList;
    quint16 listeningPort = 0;
    std::optional<QString> problemText;

    void setCode(const QString &value) override { code = value; }
    void setServiceName(const QString &value) override { serviceName = value; }
    void start(std::optional<quint16> port) override { starts.append(port); }
    void stop() override { ++stops; }
    QList<Peer> peers() const override { return peerList; }
    quint16 port() const override { return listeningPort; }
    std::optional<QString> problem() const override { return problemText; }
    void broadcast(const MacMessage &message) override { broadcasts.append(message); }
    void send(const MacMessage &message, const QUuid &connection) override { sent.append({message, connection}); }

    // The broadcasts of one case, in order.
    template<typename C>
    QList<C> broadcastsOf() const
    {
        QList<C> found;
        // A message of another case yields null and is skipped, so the order of sending is kept.
        for (const MacMessage &message : broadcasts)
            if (const C *one = message.as<C>())
                found.append(*one);
        return found;
    }
    int stateCount() const { return int(broadcastsOf<MacMessage::State>().size()); }
    QStringList notices() const
    {
        QStringList texts;
        for (const MacMessage::Notice &notice : broadcastsOf<MacMessage::Notice>())
            texts << notice.text;
        return texts;
    }
    void deliver(const QUuid &connection, const PhoneMessage &message)
    {
        if (onMessage)
            onMessage(connection, message);
    }
    void hello(const QUuid &connection, const QString &name)
    {
        // The peer is listed before the signal and the callback, so a handler of either that calls
        // peers() already finds it.
        peerList.append({connection, name});
        Q_EMIT peersChanged();
        if (onHello)
            onHello(connection);
    }
};
