#include "app/RemoteConfigAdapter.h"

#include "service/RemoteConfigStore.h"

RemoteConfigAdapter::RemoteConfigAdapter(RemoteConfigStore &store, QObject *parent)
    : RemoteConfigService(parent)
    , m_store(store)
{
    connect(&m_store, &RemoteConfigStore::configChanged, this, &RemoteConfigService::configChanged);
    connect(&m_store, &RemoteConfigStore::dismissedChanged, this, &RemoteConfigService::configChanged);
}

void RemoteConfigAdapter::start()
{
    m_store.start();
}

void RemoteConfigAdapter::refreshIfStale()
{
    m_store.refreshIfStale();
}

std::optional<QString> RemoteConfigAdapter::defaultModel() const
{
    return m_store.defaultModel();
}

std::optional<QString> RemoteConfigAdapter::hostedPausedMessage() const
{
    return m_store.hostedPausedMessage();
}

std::optional<QString> RemoteConfigAdapter::outOfDateMessage() const
{
    return m_store.outOfDateMessage();
}

std::optional<RemoteConfigService::Update> RemoteConfigAdapter::availableUpdate() const
{
    const std::optional<RemoteConfigStore::Update> update = m_store.availableUpdate();
    if (!update)
        return std::nullopt;
    return Update{update->version, update->url};
}

std::optional<RemoteConfigService::Announcement> RemoteConfigAdapter::currentAnnouncement() const
{
    const std::optional<RemoteConfig::Announcement> announcement = m_store.currentAnnouncement();
    if (!announcement)
        return std::nullopt;
    std::optional<QUrl> url;
    if (announcement->url)
        url = QUrl(*announcement->url, QUrl::StrictMode);
    return Announcement{announcement->id, m_store.localized(announcement->text), url};
}

void RemoteConfigAdapter::dismiss(const QString &id)
{
    m_store.dismiss(id);
}

std::optional<QUrl> RemoteConfigAdapter::companionAppStoreURL() const
{
    return m_store.companionAppStoreURL();
}
