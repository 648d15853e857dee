#pragma once

#include "companion/PairingInvite.h"
#include "platform/SecretStore.h"

#include <QMetaObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <memory>
#include <optional>

class AppModel;
class QNetworkAccessManager;
class QNetworkReply;
class Timer;

// Turns the constructed controller into a running one, in an order that matters:
// the history is loaded before the topic memory is built from it, the pairing
// code exists before the link starts with it, and every callback is installed
// before capture starts. Also the handlers it installs (account, remote
// configuration, the accessibility watch, the global hot keys) and the two
// link operations of the controller. Part of AppModel; main thread only.
class Startup
{
public:
    static constexpr quint16 linkPort = 47611;
    // The topic memory is rebuilt this long after the card list stops changing.
    static constexpr qint64 memoryRebuildDelayMs = 600;
    static constexpr qint64 accessibilityCheckMs = 1500;
    // What the first answer needs is prepared this long after the start, when the
    // tray icon has been drawn.
    static constexpr qint64 warmUpDelayMs = 300;
    // How often a secret store that could not be read is asked again for the pairing code.
    static constexpr qint64 pairingRetryMs = 15000;
    static constexpr qint64 firstLaunchReportTimeoutMs = 60000;
    static constexpr const char *firstLaunchReportKey = "anonymousLaunchCountAttempted";
    static constexpr const char *firstLaunchReportPath = "api/v1/metrics/first-launch";

    // Ids of the hot keys registered at start.
    static constexpr quint32 sendHotKey = 1;
    static constexpr quint32 captureHotKey = 2;
    static constexpr quint32 modeHotKey = 4;
    static constexpr quint32 tellHotKey = 5;
    static constexpr quint32 balloonHotKey = 6;

    explicit Startup(AppModel &model);
    ~Startup();

    void start();
    void updateLinkServer();
    void restartLink();
    std::optional<QString> makeNewPairingCode();
    PairingInvite pairingInvite() const;
    void accountDidChange();
    void recheckAccessibility();
    void toggleCapturing();
    void toggleTellPanel();
    // Quitting: the first-launch report still on its way is abandoned, so nothing
    // of it outlives the application object.
    void abortRequests();

    bool linkRunning() const { return m_linkRunning; }
    // The name the link is advertised under: the host name, "Computer" when there is none.
    static QString machineName();
    // The base address with the report's path appended.
    static QUrl firstLaunchReportURL(const QUrl &base);

private:
    // Takes the stored code, or makes and stores a new one. False when the secret
    // store could not be asked: the link then stays down until a retry succeeds.
    void readPairingCode();
    void pairingCodeRead(const SecretStore::ReadResult &read);
    bool usePairingCode(const SecretStore::ReadResult &read);
    void retryPairingCode();
    void sendFirstLaunchReport();
    void watchMemory();
    void installCallbacks();
    void registerHotKeys();
    void writeStartLines();
    void watchRemoteConfig();

    AppModel &m_model;
    bool m_started = false;
    bool m_linkRunning = false;
    // The link's callbacks are in: a pairing code read after this point starts the link.
    bool m_linkWired = false;
    std::unique_ptr<Timer> m_memoryRebuild;
    std::unique_ptr<Timer> m_accessibilityTimer;
    std::unique_ptr<Timer> m_pairingRetry;
    std::unique_ptr<Timer> m_warmUp;
    QMetaObject::Connection m_memoryWatch;
    QMetaObject::Connection m_remoteWatch;
    QPointer<QNetworkAccessManager> m_reportNetwork;
    QPointer<QNetworkReply> m_reportReply;
};
