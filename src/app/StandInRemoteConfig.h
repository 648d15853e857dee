#pragma once

#include "app/services/RemoteConfigService.h"

// Stands in for the remote configuration until it is built: fetches nothing and
// announces nothing. Says so once in the log.
class StandInRemoteConfig final : public RemoteConfigService
{
public:
    explicit StandInRemoteConfig(QObject *parent = nullptr);

    void start() override {}
    void refreshIfStale() override {}
    std::optional<QString> defaultModel() const override { return std::nullopt; }
    std::optional<QString> hostedPausedMessage() const override { return std::nullopt; }
    std::optional<QString> outOfDateMessage() const override { return std::nullopt; }
    std::optional<Update> availableUpdate() const override { return std::nullopt; }
    std::optional<Announcement> currentAnnouncement() const override { return std::nullopt; }
    void dismiss(const QString &) override {}
};
