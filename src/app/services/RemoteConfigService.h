#pragma once

#include <QObject>
#include <QString>
#include <QUrl>

#include <optional>

// The remote configuration from Brindlark's server as the controller and the
// windows use it. Main thread only.
class RemoteConfigService : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    // A newer version of this program and where to download it.
    struct Update
    {
        QString version;
        QUrl url;
        bool operator==(const Update &) const = default;
    };

    // One notice for the user, its text already in the application's language.
    struct Announcement
    {
        QString id;
        QString text;
        std::optional<QUrl> url;
        bool operator==(const Announcement &) const = default;
    };

    // Fetches now and then every six hours.
    virtual void start() = 0;
    // Fetches when the configuration is older than six hours or was never read.
    virtual void refreshIfStale() = 0;
    // The server's default model when it is a known Anthropic model id.
    virtual std::optional<QString> defaultModel() const = 0;
    // While hosted answers are paused: the server's message in the user's
    // language, or a built-in sentence; none otherwise.
    virtual std::optional<QString> hostedPausedMessage() const = 0;
    // This version is older than the oldest one the server still supports: why.
    virtual std::optional<QString> outOfDateMessage() const = 0;
    // A newer version exists.
    virtual std::optional<Update> availableUpdate() const = 0;
    // The announcement to show now (not dismissed, not expired).
    virtual std::optional<Announcement> currentAnnouncement() const = 0;
    // The user dismissed the announcement `id`: it is not shown again.
    virtual void dismiss(const QString &id) = 0;
    // The companion app's store page while the server marks the app as open; none
    // otherwise, and in a build without a remote configuration.
    virtual std::optional<QUrl> companionAppStoreURL() const { return std::nullopt; }

Q_SIGNALS:
    // A new configuration arrived, or an announcement was dismissed.
    void configChanged();
};
