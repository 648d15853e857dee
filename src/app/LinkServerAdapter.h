#pragma once

#include "app/services/LinkService.h"

class LinkServer;

// The link server (companion/LinkServer) as the controller's LinkService: its
// changes and its companions' messages are passed on to this object's signals
// and callbacks.
class LinkServerAdapter final : public LinkService
{
public:
    explicit LinkServerAdapter(LinkServer &server, QObject *parent = nullptr);

    void setCode(const QString &code) override;
    void setServiceName(const QString &name) override;
    void start(std::optional<quint16> port) override;
    void stop() override;
    QList<Peer> peers() const override;
    quint16 port() const override;
    std::optional<QString> problem() const override;
    void broadcast(const MacMessage &message) override;
    void send(const MacMessage &message, const QUuid &connection) override;

private:
    LinkServer &m_server;
};
