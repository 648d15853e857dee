#pragma once

#include "app/services/RemoteConfigService.h"

class RemoteConfigStore;

// The controller's and the windows' view of the remote configuration.
class RemoteConfigAdapter final : public RemoteConfigService
{
public:
    explicit RemoteConfigAdapter(RemoteConfigStore &store, QObject *parent = nullptr);

    void start() override;
    void refreshIfStale() override;
    std::optional<QString> defaultModel() const override;
    std::optional<QString> hostedPausedMessage() const override;
    std::optional<QString> outOfDateMessage() const override;
    std::optional<Update> availableUpdate() const override;
    std::optional<Announcement> currentAnnouncement() const override;
    void dismiss(const QString &id) override;
    std::optional<QUrl> companionAppStoreURL() const override;

private:
    RemoteConfigStore &m_store;
};
