#include "app/Startup.h"

#include "app/AnswerRoad.h"
#include "app/AppModel.h"
#include "app/SelectionRoad.h"
#include "app/services/AccountService.h"
#include "app/services/BalloonService.h"
#include "app/services/ClipboardWatcherService.h"
#include "app/services/HotKeyService.h"
#include "app/services/LinkService.h"
#include "app/services/RemoteConfigService.h"
#include "app/services/SelectionReaderService.h"
#include "app/services/SelectionWatcherService.h"
#include "app/services/SendBubbleService.h"
#include "app/services/TellPanelService.h"
#include "core/AppLanguage.h"
#include "platform/AccessibilityPermission.h"
#include "platform/HotKeyGrabber.h"
#include "platform/Log.h"
#include "platform/LoginItem.h"
#include "platform/NetworkAddress.h"
#include "platform/Timer.h"
#include "platform/TimerSource.h"
#include "platform/UserDefaults.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QSysInfo>

namespace {

QString localized(const char *english)
{
    return QCoreApplication::translate("Brindlark", english);
}

const char *boolText(bool value)
{
    return value ? "true" : "false";
}

} // namespace

Startup::Startup(AppModel &model)
    : m_model(model)
{
}

Startup::~Startup()
{
    QObject::disconnect(m_memoryWatch);
    QObject::disconnect(m_remoteWatch);
}

QString Startup::machineName()
{
    const QString name = QSysInfo::machineHostName();
    return name.isEmpty() ? QStringLiteral("Computer") : name;
}

QUrl Startup::firstLaunchReportURL(const QUrl &base)
{
    QUrl url = base;
    QString path = url.path();
    if (!path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    url.setPath(path + QLatin1String(firstLaunchReportPath));
    return url;
}

void Startup::start()
{
    if (m_started)
        return;
    m_started = true;
    const AppServices &services = m_model.m_services;

    // A long history is read on a worker: the start (and the tray icon) never waits for it.
    if (services.historyInBackground)
        m_model.m_store.loadInBackground();
    else
        m_model.m_store.load();
    m_model.refreshLaunchAtLogin();
    m_model.setAccessibilityGranted(services.accessibility.isGranted());
    if (m_model.m_pairingCode.isEmpty())
        readPairingCode();
    watchMemory();

    QPointer<AppModel> self(&m_model);
    services.account.onChange = [self] {
        if (self)
            self->accountDidChange();
    };
    // The refresh runs after the start-up, from the event loop.
    if (services.account.isSignedIn())
        QMetaObject::invokeMethod(
            &m_model,
            [self] {
                if (self)
                    self->account().refresh();
            },
            Qt::QueuedConnection);

    services.link.onHello = [self](const QUuid &connection) {
        if (!self)
            return;
        // A companion that links while the history is still being read is sent it once read.
        if (self->m_store.isLoading()) {
            QObject::connect(
                &self->m_store, &CardStore::loaded, self.data(),
                [self, connection] {
                    if (self)
                        self->companionLinked(connection);
                },
                Qt::SingleShotConnection);
            return;
        }
        self->companionLinked(connection);
    };
    services.link.onMessage = [self](const QUuid &connection, const PhoneMessage &message) {
        if (self)
            self->handlePhoneMessage(message, connection);
    };
    // The capture callbacks go in first: starting the link also starts capture.
    installCallbacks();
    m_linkWired = true;
    updateLinkServer();
    registerHotKeys();

    m_accessibilityTimer = services.timers.makeTimer([self] {
        if (self)
            self->recheckAccessibility();
    });
    m_accessibilityTimer->start(accessibilityCheckMs, true);

    m_model.updateCapture();
    writeStartLines();
    services.remoteConfig.start();
    watchRemoteConfig();

    // Once the tray icon is up: the connection the first answer will use, and what
    // its balloon needs.
    m_warmUp = services.timers.makeTimer([self] {
        if (!self)
            return;
        self->m_answers->warmConnection(false);
        self->m_services.balloons.prepare();
    });
    m_warmUp->start(warmUpDelayMs, false);
}

void Startup::readPairingCode()
{
    // A keyring that answers later holds the link until then, and only the link: the
    // code exists before the link starts with it either way.
    QPointer<AppModel> self(&m_model);
    m_model.m_services.secrets.readInBackground(QString::fromLatin1(AppModel::pairingCodeAccount), &m_model,
                                                [this, self](const SecretStore::ReadResult &read) {
                                                    if (self)
                                                        pairingCodeRead(read);
                                                });
}

void Startup::pairingCodeRead(const SecretStore::ReadResult &read)
{
    // A new code made meanwhile in the Settings window is the one that counts.
    if (!m_model.m_pairingCode.isEmpty() || !usePairingCode(read))
        return;
    // Before the start has wired the link, the start itself starts it.
    if (m_linkWired)
        updateLinkServer();
}

bool Startup::usePairingCode(const SecretStore::ReadResult &read)
{
    SecretStore &secrets = m_model.m_services.secrets;
    const QString account = QString::fromLatin1(AppModel::pairingCodeAccount);
    if (read.unavailable()) {
        // A keyring still locked at login may well hold the code: a new one would
        // unlink every companion. Keep the link down and ask again later.
        if (!m_model.m_pairingProblem)
            appLogger().error(QStringLiteral("the secret store cannot be read: the companion link waits for it"));
        m_model.setPairingProblem(localized("Brindlark could not read your pairing code: the keyring is locked or "
                                            "unavailable. Companions can link once it is unlocked."));
        if (!m_pairingRetry) {
            m_pairingRetry = m_model.m_services.timers.makeTimer([this] { retryPairingCode(); });
        }
        if (!m_pairingRetry->isActive())
            m_pairingRetry->start(pairingRetryMs, true);
        return false;
    }
    if (m_pairingRetry)
        m_pairingRetry->stop();
    if (m_model.m_pairingProblem)
        m_model.setPairingProblem(std::nullopt);

    if (read.found() && PairingInvite::isValid(read.value)) {
        m_model.setPairingCode(read.value);
        return true;
    }
    sendFirstLaunchReport();
    const QString code = PairingInvite::newCode();
    m_model.setPairingCode(code);
    if (!secrets.write(account, code))
        appLogger().error(QStringLiteral("the new pairing code could not be stored; it lasts until quitting"));
    return true;
}

void Startup::retryPairingCode()
{
    if (!m_model.m_pairingCode.isEmpty()
        || !usePairingCode(m_model.m_services.secrets.read(QString::fromLatin1(AppModel::pairingCodeAccount))))
        return;
    appLogger().info(QStringLiteral("the secret store answers again: starting the companion link"));
    updateLinkServer();
}

void Startup::sendFirstLaunchReport()
{
    UserDefaults &defaults = m_model.defaults();
    const QString key = QString::fromLatin1(firstLaunchReportKey);
    if (defaults.boolValue(key))
        return;
    const std::optional<QUrl> base = m_model.m_services.account.apiBaseURL();
    if (!base)
        return;
    // Recorded before the request: an attempt that fails is never repeated.
    defaults.setValue(key, true);

    auto *network = new QNetworkAccessManager(QCoreApplication::instance());
    // No cookies, no stored credentials, no redirects: the report carries nothing.
    network->setCookieJar(nullptr);
    network->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
    QNetworkRequest request(firstLaunchReportURL(*base));
    request.setHeader(QNetworkRequest::UserAgentHeader, QStringLiteral("Brindlark"));
    request.setTransferTimeout(int(firstLaunchReportTimeoutMs));
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::AuthenticationReuseAttribute, QNetworkRequest::Manual);
    QNetworkReply *reply = network->post(request, QByteArray());
    QObject::connect(reply, &QNetworkReply::finished, network, [reply, network] {
        reply->deleteLater();
        network->deleteLater();
    });
    m_reportNetwork = network;
    m_reportReply = reply;
}

void Startup::abortRequests()
{
    // Aborting finishes the reply, whose handler lets both objects go.
    if (m_reportReply)
        m_reportReply->abort();
    else if (m_reportNetwork)
        m_reportNetwork->deleteLater();
}

void Startup::watchMemory()
{
    CardStore &store = m_model.m_store;
    QPointer<AppModel> self(&m_model);
    const auto rebuild = [self] {
        if (self)
            self->m_memory.rebuild(self->m_store.cards());
    };
    m_memoryRebuild = m_model.m_services.timers.makeTimer(rebuild);
    Timer *timer = m_memoryRebuild.get();
    // The first rebuild is made from the whole history: once it has been read.
    if (store.isLoading())
        QObject::connect(
            &store, &CardStore::loaded, &m_model,
            [rebuild, timer] {
                rebuild();
                timer->start(memoryRebuildDelayMs, false);
            },
            Qt::SingleShotConnection);
    else
        rebuild();
    m_memoryWatch = QObject::connect(&store, &CardStore::cardsChanged, &m_model,
                                     [timer] { timer->start(memoryRebuildDelayMs, false); });
    // The list as it is now counts as a first value: one more rebuild follows.
    timer->start(memoryRebuildDelayMs, false);
}

void Startup::installCallbacks()
{
    const AppServices &services = m_model.m_services;
    QPointer<AppModel> self(&m_model);
    services.watcher.onTrigger = [self](const SelectionWatcher::Trigger &trigger) {
        if (self)
            self->handleTrigger(trigger);
    };
    services.watcher.onActivity = [self](const SelectionWatcher::Activity &activity) {
        if (self)
            self->handleActivity(activity);
    };
    services.watcher.onDoubleTap = [self] {
        if (self)
            self->readSelectionNow();
    };
    m_model.applyDoubleTapModifier();
    services.bubble.onExpire = [self] {
        if (self)
            self->sendBubbleTimeout();
    };
    SelectionReaderService *reader = &services.reader;
    services.clipboard.isOwnChange = [reader](qint64 changeCount) {
        return reader->ownChangeCount() >= changeCount;
    };
    services.clipboard.onCopy = [self](const QString &copied) {
        if (self)
            self->handleClipboardCopy(copied);
    };
}

void Startup::registerHotKeys()
{
    HotKeyService &hotKeys = m_model.m_services.hotKeys;
    QPointer<AppModel> self(&m_model);
    const auto weakly = [self](void (AppModel::*action)()) {
        return [self, action] {
            if (self)
                (self.data()->*action)();
        };
    };
    const quint32 controlOption = HotKeyModifier::Control | HotKeyModifier::Option;
    hotKeys.registerKey(sendHotKey, Qt::Key_G, controlOption, false, weakly(&AppModel::readSelectionNow));
    hotKeys.registerKey(captureHotKey, Qt::Key_G, controlOption | HotKeyModifier::Shift, false,
                        weakly(&AppModel::toggleCapturing));
    m_model.registerScrollHotKeys();
    m_model.registerNewChatHotKey();
    hotKeys.registerKey(balloonHotKey, Qt::Key_B, controlOption, false, [self] {
        if (self)
            self->balloons().toggle();
    });
    hotKeys.registerKey(tellHotKey, Qt::Key_T, controlOption, false, weakly(&AppModel::toggleTellPanel));
    hotKeys.registerKey(modeHotKey, Qt::Key_M, controlOption, false, weakly(&AppModel::nextPreset));
}

void Startup::writeStartLines()
{
    appLogger().info(QStringLiteral("started: accessibility %1, capturing %2, answers from %3 \u00B7 %4"),
                     {Logger::pub(boolText(m_model.m_accessibilityGranted)), Logger::pub(boolText(m_model.m_capturing)),
                      Logger::pub(m_model.m_engineKind.shortLabel()), Logger::pub(m_model.activeModelName())});
    const QStringList &languages = m_model.m_services.uiLanguages;
    appLogger().info(QStringLiteral("language: %1, right to left: %2"),
                     {Logger::pub(AppLanguage::preferredLocalization(languages)),
                      Logger::pub(boolText(AppLanguage::appLayoutDirection(languages) == Qt::RightToLeft))});
    // Under Wayland only programs running through XWayland show their input and text to us.
    if (qEnvironmentVariable("XDG_SESSION_TYPE").compare(QLatin1String("wayland"), Qt::CaseInsensitive) == 0)
        appLogger().info(QStringLiteral("Wayland session: only applications running through XWayland can be read"));
}

void Startup::watchRemoteConfig()
{
    RemoteConfigService &remote = m_model.m_services.remoteConfig;
    QObject::disconnect(m_remoteWatch);
    AppModel *model = &m_model;
    m_remoteWatch = QObject::connect(&remote, &RemoteConfigService::configChanged, model, [model] {
        Q_EMIT model->changed();
        model->pushState();
    });
}

void Startup::updateLinkServer()
{
    LinkService &link = m_model.m_services.link;
    // Without a code (the secret store could not be read) the link waits.
    if (!m_linkRunning && !m_model.m_pairingCode.isEmpty()) {
        link.stop();
        link.setCode(m_model.m_pairingCode);
        link.setServiceName(machineName());
        link.start(linkPort);
        m_linkRunning = true;
    }
    m_model.m_services.balloons.applyCaptureHiding(m_model.m_hideFromCapture);
    m_model.updateCapture();
    Q_EMIT m_model.changed();
}

void Startup::restartLink()
{
    m_linkRunning = false;
    updateLinkServer();
}

std::optional<QString> Startup::makeNewPairingCode()
{
    // Stored first: a code that only lives in memory is gone at the next start, and
    // every device that scanned it with it.
    const QString code = PairingInvite::newCode();
    if (!m_model.m_services.secrets.write(QString::fromLatin1(AppModel::pairingCodeAccount), code)) {
        appLogger().error(QStringLiteral("a new pairing code could not be stored: the current one stays"));
        return localized("Brindlark could not save a new pairing code: the keyring is locked or unavailable. "
                         "Unlock it and try again.");
    }
    // The store answers again, so no retry of the start-up read is needed.
    if (m_pairingRetry)
        m_pairingRetry->stop();
    if (m_model.m_pairingProblem)
        m_model.setPairingProblem(std::nullopt);
    m_model.setPairingCode(code);
    appLogger().info(QStringLiteral("new pairing code: restarting the companion link"));
    restartLink();
    return std::nullopt;
}

PairingInvite Startup::pairingInvite() const
{
    PairingInvite invite;
    invite.code = m_model.m_pairingCode;
    invite.macName = machineName();
    invite.host = NetworkAddress::localNetworkAddress();
    const quint16 port = m_model.m_services.link.port();
    if (port != 0)
        invite.port = port;
    return invite;
}

void Startup::accountDidChange()
{
    const AccountService &account = m_model.m_services.account;
    updateLinkServer();
    m_model.pushState();
    // A key the keyring cannot show yet may well be there: keep to it.
    if (account.isSignedIn() && m_model.m_keyState == AppModel::KeyState::Absent
        && m_model.m_engineKind == AppSettings::EngineKind::ApiKey && account.hostedAnswersEnabled())
        m_model.setEngineKind(AppSettings::EngineKind::Brindlark);
    m_model.firstSwitchOn();
}

void Startup::recheckAccessibility()
{
    const bool granted = m_model.m_services.accessibility.isGranted();
    if (granted == m_model.m_accessibilityGranted)
        return;
    m_model.setAccessibilityGranted(granted);
    appLogger().info(QStringLiteral("accessibility access is now %1"), {Logger::pub(granted ? "granted" : "missing")});
    m_model.updateCapture();
    m_model.pushState();
}

void Startup::toggleCapturing()
{
    m_model.setCapturing(!m_model.m_capturing);
}

void Startup::toggleTellPanel()
{
    TellPanelService &panel = m_model.m_services.tellPanel;
    if (panel.isOpen())
        panel.close();
    else
        panel.show();
}
