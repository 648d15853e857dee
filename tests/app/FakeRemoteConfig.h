#pragma once

#include "app/services/RemoteConfigService.h"

// A remote configuration the test sets.
class FakeRemoteConfig final : public RemoteConfigService
{
public:
    std::optional<QString> model;
    std::optional<QString> paused;
    int starts = 0;

    void start() override { ++starts; }
    std::optional<QString> defaultModel() const override { return model; }
    std::optional<QString> hostedPausedMessage() const override { return paused; }

    void arrive() { Q_EMIT configChanged(); }
};
