#pragma once

#include "app/services/RemoteConfigService.h"

// Stands in for the remote configuration until it is built: fetches nothing and
// announces nothing. Says so once in the log.
class StandInRemoteConfig final : public RemoteConfigService
{
public:
    explicit StandInRemoteConfig(QObject *parent = nullptr);

    void start() override {}
    std::optional<QString> defaultModel() const override { return std::nullopt; }
    std::optional<QString> hostedPausedMessage() const override { return std::nullopt; }
};
