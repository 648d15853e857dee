#pragma once

#include "app/services/LinkService.h"

// Stands in for the companion link until it is built: never listens, links no
// companion and sends nothing. Says so once in the log.
class StandInLinkService final : public LinkService
{
public:
    explicit StandInLinkService(QObject *parent = nullptr);

    void setCode(const QString &) override {}
    void setServiceName(const QString &) override {}
    void start(std::optional<quint16>) override {}
    void stop() override {}
    QList<Peer> peers() const override { return {}; }
    quint16 port() const override { return 0; }
    std::optional<QString> problem() const override { return std::nullopt; }
    void broadcast(const MacMessage &) override {}
    void send(const MacMessage &, const QUuid &) override {}
};
