#pragma once

#include "service/RemoteConfig.h"
#include "service/ServiceConfig.h"

#include <QDateTime>
#include <QObject>
#include <QNetworkReply>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QUrl>

#include <chrono>
#include <memory>
#include <optional>

class Clock;
class QNetworkAccessManager;
class Timer;
class TimerSource;
class UserDefaults;

// Keeps the remote configuration for the whole program: the copy cached by an
// earlier run at once, a fresh one from the hosted service at start and every six
// hours, the announcements the user dismissed, and the answers the rest of the
// program asks of the document. Every failure is silent and changes nothing.
// Main thread only.
//
// The cache is one file per service address, so a staging document never governs a
// normal run. Trust is TLS to the configured address, the strict reader, schema 1
// and the size cap: the service publishes no signature.
class RemoteConfigStore : public QObject
{
    Q_OBJECT

public:
    static constexpr qint64 kRefreshSeconds = 21600;
    static constexpr qsizetype kMaxDocumentBytes = 1 << 20;
    static inline const QString dismissedKey = QStringLiteral("remoteConfigDismissed");

    struct Options
    {
        // Where the cache files live; empty: $XDG_CACHE_HOME/Brindlark.
        QString cacheDirectory;
        std::chrono::milliseconds idleTimeout{10000};
        std::chrono::milliseconds deadline{60000};
        // The application's language for remote texts; empty: the desktop's.
        QString languageCode;
    };

    RemoteConfigStore(const ServiceConfig &service, UserDefaults &defaults, const Clock &clock, TimerSource &timers,
                      Options options, QObject *parent = nullptr);
    RemoteConfigStore(const ServiceConfig &service, UserDefaults &defaults, const Clock &clock, TimerSource &timers,
                      QObject *parent = nullptr);
    ~RemoteConfigStore() override;

    // A readable document with schema 1; none otherwise.
    static std::optional<RemoteConfig> decode(const QByteArray &bytes);
    // "remote-config-<16 hex of SHA-256 of the address>.json" for a base address text.
    static QString cacheFileName(const QString &baseText);

    // One fetch now, and then every six hours.
    void start();
    // One fetch when the last readable document is unset, more than six hours old, or
    // dated in the future.
    void refreshIfStale();
    // One fetch; one asked for while another runs joins it.
    void refresh();
    bool isFetching() const { return m_reply != nullptr; }

    const std::optional<RemoteConfig> &config() const { return m_config; }
    const QSet<QString> &dismissed() const { return m_dismissed; }
    const std::optional<QDateTime> &lastRead() const { return m_lastRead; }
    QString cacheFilePath() const;

    // The readers. Links are handed out only when they are absolute http or https.
    std::optional<QString> defaultModel() const;
    std::optional<QString> hostedPausedMessage() const;
    std::optional<QString> outOfDateMessage() const;
    struct Update
    {
        QString version;
        QUrl url;
        bool operator==(const Update &) const = default;
    };
    std::optional<Update> availableUpdate() const;
    std::optional<RemoteConfig::Announcement> currentAnnouncement() const;
    std::optional<QUrl> companionAppStoreURL() const;
    // The remote text in the application's language.
    QString localized(const RemoteConfig::Localized &text) const;

    void dismiss(const QString &announcementId);

    static QString builtInPausedMessage();
    static QString builtInOutOfDateMessage();

Q_SIGNALS:
    void configChanged();
    void dismissedChanged();

private:
    const RemoteConfig::Section *section() const;
    QString ownVersion() const;
    void onReadyRead();
    void onFinished();
    void endFetch();
    void accept(const QByteArray &body);

    ServiceConfig m_service;
    UserDefaults &m_defaults;
    const Clock &m_clock;
    Options m_options;
    std::unique_ptr<Timer> m_timer;
    std::unique_ptr<Timer> m_deadline;
    QNetworkAccessManager *m_network = nullptr;
    QPointer<QNetworkReply> m_reply;
    QByteArray m_body;
    bool m_overflow = false;
    std::optional<RemoteConfig> m_config;
    QSet<QString> m_dismissed;
    std::optional<QDateTime> m_lastRead;
};
