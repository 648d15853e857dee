#pragma once

#include "companion/LinkServer.h"

#include "FakeServiceAdvertiser.h"
#include "PskClient.h"

#include <QTest>

#include <memory>

// A link server on a loopback port with a recording advertiser, callbacks that
// keep what arrives and answer pings like the controller does, and companions
// that link to it.
class LinkFixture
{
public:
    static inline const QString code = QStringLiteral("ABCDEFGHJKMNPQRSTVWX");

    static LinkServer::Options loopback()
    {
        LinkServer::Options options;
        options.address = QHostAddress::LocalHost;
        return options;
    }

    explicit LinkFixture(LinkServer::Options options = loopback(), bool startNow = true)
        : server(&advertiser, options)
    {
        server.setCode(code);
        server.setServiceName(QStringLiteral("Test Computer"));
        server.onHello = [this](const QUuid &id) { hellos.append(id); };
        server.onMessage = [this](const QUuid &id, const PhoneMessage &message) {
            messages.append({id, message});
            if (message.as<PhoneMessage::Ping>())
                server.send(MacMessage::Pong{}, id);
        };
        if (startNow)
            server.start(std::nullopt);
    }

    // A companion that has said hello under `name` and is in the peer list.
    std::unique_ptr<PskClient> link(const QString &name, const QString &withCode = code)
    {
        auto client = std::make_unique<PskClient>(withCode);
        client->connectTo(server.port());
        if (!QTest::qWaitFor([&] { return client->isEncrypted(); }, 20000))
            return nullptr;
        const qsizetype before = hellos.size();
        client->sendHello(name);
        if (!QTest::qWaitFor([&] { return hellos.size() > before; }, 20000))
            return nullptr;
        return client;
    }

    // True once the client's ping has been answered.
    static bool pingAnswered(PskClient &client, int timeoutMs = 20000)
    {
        const int pongs = client.count(QStringLiteral("pong"));
        client.sendPing();
        return QTest::qWaitFor([&] { return client.count(QStringLiteral("pong")) > pongs; }, timeoutMs);
    }

    QStringList peerNames() const
    {
        QStringList names;
        for (const LinkServer::Peer &peer : server.peers())
            names << peer.name;
        return names;
    }

    FakeServiceAdvertiser advertiser;
    LinkServer server;
    QList<QUuid> hellos;
    QList<std::pair<QUuid, PhoneMessage>> messages;
};
