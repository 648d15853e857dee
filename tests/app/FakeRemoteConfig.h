/*
 * Answers configuration queries from fields the test fills in. Setting a field tells nobody:
 * arrive() emits configChanged so that listeners read the values again, and dismiss() emits it as
 * well.
 */
#pragma once

#include "app/services/RemoteConfigService.h"

#include <QStringList>

// A remote configuration the test sets; fetches and dismissals are counted.
class FakeRemoteConfig final : public RemoteConfigService
{
public:
    std::optional<QString> model;
    std::optional<QString> paused;
    std::optional<QString> outOfDate;
    std::optional<Update> update;
    std::optional<Announcement> announcement;
    QStringList dismissed;
    std::optional<QUrl> storeURL;
    int starts = 0;
    int staleRefreshes = 0;

    void start() override { ++starts; }
    void refreshIfStale() override { ++staleRefreshes; }
    std::optional<QString> defaultModel() const override { return model; }
    std::optional<QString> hostedPausedMessage() const override { return paused; }
    std::optional<QString> outOfDateMessage() const override { return outOfDate; }
    std::optional<Update> availableUpdate() const override { return update; }
    std::optional<Announcement> currentAnnouncement() const override
    {
        // Dismissal goes by id: after dismiss("a") an announcement "a" stays hidden, while one
        // with another id still comes through.
        if (announcement && dismissed.contains(announcement->id))
            return std::nullopt;
        return announcement;
    }
    void dismiss(const QString &id) override
    {
        // Recorded before the signal, so a listener that asks again at once no longer gets this
        // announcement.
        dismissed.append(id);
        Q_EMIT configChanged();
    }

    std::optional<QUrl> companionAppStoreURL() const override { return storeURL; }

    void arrive() { Q_EMIT configChanged(); }
};
