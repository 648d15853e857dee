/*
 * Keeps the current configuration document in memory and on disk, refreshes it over HTTP, and
 * answers questions about it. The constructor loads the cached copy; after that refresh() starts a
 * fetch, onReadyRead() collects the body under a size cap, onFinished() judges the reply and
 * accept() decodes, caches and publishes the document. m_reply marks a running fetch, and
 * endFetch() is the one place that clears it. A failed fetch leaves m_config and m_lastRead as
 * they were, so the readers at the end go on answering from the last good document.
 */
#include "service/RemoteConfigStore.h"

#include "core/AppLanguage.h"
#include "engines/ModelChoice.h"
#include "platform/Clock.h"
#include "platform/Log.h"
#include "platform/TimerSource.h"
#include "platform/UserDefaults.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkCookie>
#include <QNetworkCookieJar>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSaveFile>
#include <QStandardPaths>

namespace {

// Cookies are neither sent nor kept.
class NoCookies final : public QNetworkCookieJar
{
public:
    using QNetworkCookieJar::QNetworkCookieJar;
    QList<QNetworkCookie> cookiesForUrl(const QUrl &) const override { return {}; }
    bool setCookiesFromUrl(const QList<QNetworkCookie> &, const QUrl &) override { return false; }
};

const Logger &configLogger()
{
    static const Logger logger(QStringLiteral("remote-config"));
    return logger;
}

} // namespace

RemoteConfigStore::RemoteConfigStore(const ServiceConfig &service, UserDefaults &defaults, const Clock &clock,
                                     TimerSource &timers, QObject *parent)
    : RemoteConfigStore(service, defaults, clock, timers, Options(), parent)
{
}

RemoteConfigStore::RemoteConfigStore(const ServiceConfig &service, UserDefaults &defaults, const Clock &clock,
                                     TimerSource &timers, Options options, QObject *parent)
    : QObject(parent)
    , m_service(service)
    , m_defaults(defaults)
    , m_clock(clock)
    , m_options(std::move(options))
{
    // Filled in once here; cacheFilePath() and accept() rely on the directory being set.
    if (m_options.cacheDirectory.isEmpty())
        m_options.cacheDirectory = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation)
                                   + QStringLiteral("/Brindlark");
    m_timer = timers.makeTimer([this] { refresh(); });
    // Limits the whole fetch, however steadily data arrives. The abort makes the reply finish with
    // an error, so the cleanup runs through onFinished() as for other failures.
    m_deadline = timers.makeTimer([this] {
        if (m_reply)
            m_reply->abort();
    });
    if (const std::optional<QStringList> ids = m_defaults.stringListValue(dismissedKey))
        m_dismissed = QSet<QString>(ids->cbegin(), ids->cend());
    const QString path = cacheFilePath();
    if (!path.isEmpty()) {
        QFile cache(path);
        // The cached file passes the same size cap and the same decode() as a download. m_lastRead
        // stays unset, so refreshIfStale() still fetches after a start from the cache.
        if (cache.open(QIODevice::ReadOnly) && cache.size() <= kMaxDocumentBytes)
            m_config = decode(cache.readAll());
    }
}

RemoteConfigStore::~RemoteConfigStore()
{
    // Stops a running fetch and cuts its signals first, so that the reply, which lives until the
    // base class deletes m_network, cannot call into a store whose members are gone.
    endFetch();
}

std::optional<RemoteConfig> RemoteConfigStore::decode(const QByteArray &bytes)
{
    std::optional<RemoteConfig> config = RemoteConfig::read(bytes);
    // Another schema counts as unreadable, both from the cache and from the network, so it never
    // replaces a good document.
    if (!config || config->schema != 1)
        return std::nullopt;
    return config;
}

QString RemoteConfigStore::cacheFileName(const QString &baseText)
{
    // The hash gives a name of fixed length without the slashes and colons of an address. It
    // covers the exact text, so the same address with and without a final slash has two files.
    const QByteArray digest = QCryptographicHash::hash(baseText.toUtf8(), QCryptographicHash::Sha256).toHex();
    return QStringLiteral("remote-config-") + QString::fromLatin1(digest.left(16)) + QStringLiteral(".json");
}

QString RemoteConfigStore::cacheFilePath() const
{
    if (m_service.apiBaseText().isEmpty())
        return {};
    return m_options.cacheDirectory + QLatin1Char('/') + cacheFileName(m_service.apiBaseText());
}

void RemoteConfigStore::start()
{
    refresh();
    m_timer->start(kRefreshSeconds * 1000, true);
}

void RemoteConfigStore::refreshIfStale()
{
    if (m_lastRead) {
        // Negative when the clock was set back: read at 12:00 and asked at 11:00 gives -3600000
        // ms, which counts as stale. Without that test an age in the future could block fetches
        // for a long time. Exactly 21600000 ms still counts as fresh.
        const qint64 elapsedMs = m_lastRead->msecsTo(m_clock.now());
        if (elapsedMs >= 0 && elapsedMs <= kRefreshSeconds * 1000)
            return;
    }
    refresh();
}

void RemoteConfigStore::refresh()
{
    const std::optional<QUrl> url = m_service.requestURL(QStringLiteral("api/v1/config"));
    // A running fetch is left alone, so there is at most one reply, one m_body and one deadline at
    // a time.
    if (!url || m_reply)
        return;
    if (!m_network) {
        m_network = new QNetworkAccessManager(this);
        m_network->setCookieJar(new NoCookies(m_network));
        m_network->setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
    }
    QNetworkRequest request(*url);
    // This timeout is about a stalled transfer, where no bytes move; m_deadline covers a slow one
    // that keeps moving.
    request.setTransferTimeout(int(m_options.idleTimeout.count()));
    request.setRawHeader("User-Agent", "Brindlark-Linux/" + ownVersion().toUtf8());
    request.setRawHeader("Accept", "application/json");
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    // m_overflow is reset nowhere else; left over from an earlier fetch, it would make
    // onReadyRead() ignore this one.
    m_body.clear();
    m_overflow = false;
    m_reply = m_network->get(request);
    connect(m_reply, &QNetworkReply::readyRead, this, &RemoteConfigStore::onReadyRead);
    connect(m_reply, &QNetworkReply::finished, this, &RemoteConfigStore::onFinished);
    m_deadline->start(m_options.deadline.count(), false);
}

void RemoteConfigStore::onReadyRead()
{
    if (!m_reply || m_overflow)
        return;
    // Reads at most one byte past the cap, enough to notice an overflow without holding more. With
    // 1048570 bytes collected the limit is 7; a body of exactly 1048576 bytes is accepted.
    m_body += m_reply->read(kMaxDocumentBytes + 1 - m_body.size());
    if (m_body.size() > kMaxDocumentBytes) {
        // Set before abort(), which can emit finished() and run onFinished() before it returns.
        // For the same reason nothing after the abort may use m_reply.
        m_overflow = true;
        m_body.clear();
        m_reply->abort();
    }
}

void RemoteConfigStore::onFinished()
{
    if (!m_reply)
        return;
    // Picks up bytes that arrived together with the end of the reply. This can still overflow, so
    // m_overflow is tested first below.
    onReadyRead();
    const bool ok = !m_overflow && m_reply->error() == QNetworkReply::NoError
                    && m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() == 200;
    // Taken out before endFetch(), which clears m_body.
    const QByteArray body = std::move(m_body);
    // The fetch is closed before accept() emits configChanged(), so a slot that calls refresh()
    // can start a new one.
    endFetch();
    if (ok)
        accept(body);
}

void RemoteConfigStore::endFetch()
{
    m_deadline->stop();
    m_body.clear();
    if (!m_reply)
        return;
    QNetworkReply *reply = m_reply;
    // Cleared and disconnected before the abort, so the finished() it causes does not come back to
    // this object. deleteLater() is needed because this can run inside a signal of the same reply.
    m_reply = nullptr;
    reply->disconnect(this);
    reply->abort();
    reply->deleteLater();
}

void RemoteConfigStore::accept(const QByteArray &body)
{
    std::optional<RemoteConfig> document = decode(body);
    if (!document)
        return;
    // Set for an unchanged document too, as it records when the service was last read and not when
    // something changed.
    m_lastRead = m_clock.now();
    const QString path = cacheFilePath();
    QDir().mkpath(m_options.cacheDirectory);
    // QSaveFile replaces the old file only at commit(), so a write that breaks off leaves the
    // earlier cache whole. A failure here is logged, and the document still takes effect for this
    // run.
    QSaveFile cache(path);
    if (!cache.open(QIODevice::WriteOnly) || cache.write(body) != body.size() || !cache.commit())
        configLogger().error(QStringLiteral("the remote configuration could not be cached: %1"),
                             {Logger::pub(cache.errorString())});
    if (m_config && *m_config == *document)
        return;
    m_config = std::move(document);
    Q_EMIT configChanged();
}

// Points into m_config, so it holds only until accept() stores another document; the readers use
// it at once and do not keep it.
const RemoteConfig::Section *RemoteConfigStore::section() const
{
    return m_config && m_config->linuxSection ? &*m_config->linuxSection : nullptr;
}

QString RemoteConfigStore::ownVersion() const
{
    // The "0" keeps the User-Agent complete and compares as older than a version such as "1.0".
    return m_service.version().isEmpty() ? QStringLiteral("0") : m_service.version();
}

QString RemoteConfigStore::localized(const RemoteConfig::Localized &text) const
{
    return text.current(m_options.languageCode.isEmpty() ? AppLanguage::appLanguageCode() : m_options.languageCode);
}

QString RemoteConfigStore::builtInPausedMessage()
{
    // The English text is also the key of its translation, so a changed wording needs its
    // translations updated.
    return QCoreApplication::translate("RemoteConfigStore",
                                       "Hosted answers are paused for a moment. Your own API key still works.");
}

QString RemoteConfigStore::builtInOutOfDateMessage()
{
    return QCoreApplication::translate("RemoteConfigStore",
                                       "This version of Brindlark is out of date. Download the new one.");
}

std::optional<QString> RemoteConfigStore::defaultModel() const
{
    const RemoteConfig::Section *ours = section();
    // A name this program does not know is treated as if the document gave no default.
    if (!ours || !ours->defaultModel || !ModelChoice::isKnownAnthropicModel(*ours->defaultModel))
        return std::nullopt;
    return ours->defaultModel;
}

std::optional<QString> RemoteConfigStore::hostedPausedMessage() const
{
    const RemoteConfig::Section *ours = section();
    if (!ours || !ours->hosted || !ours->hosted->paused)
        return std::nullopt;
    // A message without paused set to true has no effect. A text in the document wins over the
    // built-in one, even if it is empty.
    return ours->hosted->message ? localized(*ours->hosted->message) : builtInPausedMessage();
}

std::optional<QString> RemoteConfigStore::outOfDateMessage() const
{
    const RemoteConfig::Section *ours = section();
    // With a minimum of "2.0", version "1.9" gets the message and "2.0" itself does not.
    if (!ours || !ours->minimum || !isVersion(ownVersion(), ours->minimum->version))
        return std::nullopt;
    return ours->minimum->message ? localized(*ours->minimum->message) : builtInOutOfDateMessage();
}

std::optional<RemoteConfigStore::Update> RemoteConfigStore::availableUpdate() const
{
    const RemoteConfig::Section *ours = section();
    if (!ours || !ours->latest || !isVersion(ownVersion(), ours->latest->version))
        return std::nullopt;
    // Without a usable web link there is no update to offer, even if the version is newer.
    const std::optional<QString> link = RemoteConfig::webLink(ours->latest->url);
    if (!link)
        return std::nullopt;
    return Update{ours->latest->version, QUrl(*link, QUrl::StrictMode)};
}

std::optional<RemoteConfig::Announcement> RemoteConfigStore::currentAnnouncement() const
{
    const RemoteConfig::Section *ours = section();
    if (!ours || !ours->announcement || m_dismissed.contains(ours->announcement->id))
        return std::nullopt;
    // The end moment itself still counts as current; the announcement goes one step later.
    if (ours->announcement->until && *ours->announcement->until < m_clock.now())
        return std::nullopt;
    RemoteConfig::Announcement announcement = *ours->announcement;
    // Changes the copy alone. A link that is not a web address is dropped, and the text is still
    // shown.
    announcement.url = RemoteConfig::webLink(announcement.url);
    return announcement;
}

std::optional<QUrl> RemoteConfigStore::companionAppStoreURL() const
{
    const RemoteConfig::Section *ours = section();
    if (!ours || !ours->companion || ours->companion->status != QLatin1String("open"))
        return std::nullopt;
    if (const std::optional<QString> link = RemoteConfig::webLink(ours->companion->appStore))
        return QUrl(*link, QUrl::StrictMode);
    return std::nullopt;
}

void RemoteConfigStore::dismiss(const QString &announcementId)
{
    m_dismissed.insert(announcementId);
    // A QSet has no fixed order; sorting makes the stored list the same for the same ids.
    QStringList ids(m_dismissed.cbegin(), m_dismissed.cend());
    ids.sort();
    m_defaults.setValue(dismissedKey, ids);
    Q_EMIT dismissedChanged();
}
