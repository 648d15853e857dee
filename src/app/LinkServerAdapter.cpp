#include "app/LinkServerAdapter.h"

#include "companion/LinkServer.h"

LinkServerAdapter::LinkServerAdapter(LinkServer &server, QObject *parent)
    : LinkService(parent)
    , m_server(server)
{
    m_server.onHello = [this](const QUuid &connection) {
        if (onHello)
            onHello(connection);
    };
    m_server.onMessage = [this](const QUuid &connection, const PhoneMessage &message) {
        if (onMessage)
            onMessage(connection, message);
    };
    connect(&m_server, &LinkServer::peersChanged, this, &LinkService::peersChanged);
    connect(&m_server, &LinkServer::portChanged, this, &LinkService::portChanged);
    connect(&m_server, &LinkServer::problemChanged, this, &LinkService::problemChanged);
}

void LinkServerAdapter::setCode(const QString &code)
{
    m_server.setCode(code);
}

void LinkServerAdapter::setServiceName(const QString &name)
{
    m_server.setServiceName(name);
}

void LinkServerAdapter::start(std::optional<quint16> port)
{
    m_server.start(port);
}

void LinkServerAdapter::stop()
{
    m_server.stop();
}

QList<LinkService::Peer> LinkServerAdapter::peers() const
{
    QList<Peer> out;
    out.reserve(m_server.peers().size());
    for (const LinkServer::Peer &peer : m_server.peers())
        out.append(Peer{peer.id, peer.name});
    return out;
}

quint16 LinkServerAdapter::port() const
{
    return m_server.port();
}

std::optional<QString> LinkServerAdapter::problem() const
{
    return m_server.problem();
}

void LinkServerAdapter::broadcast(const MacMessage &message)
{
    m_server.broadcast(message);
}

void LinkServerAdapter::send(const MacMessage &message, const QUuid &connection)
{
    m_server.send(message, connection);
}
