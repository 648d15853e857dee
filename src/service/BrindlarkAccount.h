#pragma once

#include "core/StrictJson.h"
#include "service/ServiceConfig.h"
#include "service/ServiceErrors.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class Clock;
class SecretStore;
class Timer;
class TimerSource;
class UrlOpener;

// Idle time-outs of the account's requests.
struct BrindlarkAccountTimeouts
{
    std::chrono::milliseconds account{15000};
    std::chrono::milliseconds providers{8000};
    std::chrono::milliseconds exchange{20000};
    std::chrono::milliseconds signOut{20000};
};

// This computer's account with Brindlark's hosted service: whether it is signed in
// (a token is stored in the keyring), the account as the service last described it,
// the browser sign-in (a proof-key exchange: the verifier stays in the keyring, the
// browser carries only its challenge) and sign-out. Every failure ends in `notice`;
// none stops the program. Main thread only; operations report through callbacks,
// `changed()` and `onChange`.
//
// The token, the code and the verifier are never written to a file or the log.
// When the keyring cannot be asked (locked), the computer is not signed out: the
// account says so and asks the keyring again every 15 s.
class BrindlarkAccount : public QObject
{
    Q_OBJECT

public:
    struct Info
    {
        std::optional<QString> email;
        bool operator==(const Info &) const = default;
    };

    // A browser sign-in waiting for its link: kept in the keyring only.
    struct PendingSignIn
    {
        QString verifier;
        ReferenceSeconds started = 0; // seconds since 2001-01-01 UTC
        bool operator==(const PendingSignIn &) const = default;

        static std::optional<PendingSignIn> read(const QByteArray &json);
        QByteArray write() const;
    };

    using Timeouts = BrindlarkAccountTimeouts;

    static constexpr qint64 kPendingLifetimeSeconds = 1800;
    static constexpr qint64 kVerifierReuseSeconds = 600;
    static constexpr qint64 kKeyringRetryMs = 15000;
    static constexpr qsizetype kMaxCodeLength = 4096;

    BrindlarkAccount(const ServiceConfig &service, SecretStore &secrets, UrlOpener &opener, const Clock &clock,
                     TimerSource &timers, QString deviceName, Timeouts timeouts = {}, QObject *parent = nullptr);
    ~BrindlarkAccount() override;

    const ServiceConfig &service() const { return m_service; }
    const std::optional<Info> &info() const { return m_info; }
    bool isSignedIn() const { return m_signedIn; }
    bool isBusy() const { return m_busy; }
    bool browserSignInAvailable() const { return m_browserSignInAvailable; }
    const std::optional<QString> &notice() const { return m_notice; }
    // The keyring could not be asked for the token (locked or absent).
    bool tokenUnreadable() const { return m_tokenUnreadable; }
    QString statusLine() const;

    // The token stored for the current base address; none without one, without an
    // item, or while the keyring cannot be asked.
    std::optional<QString> storedToken() const;
    // The pending sign-in when one younger than 30 minutes is stored; an older one is
    // deleted.
    std::optional<PendingSignIn> loadPendingSignIn();

    // Each calls `done` (when given) once it has finished, from the event loop or at once.
    void refresh(std::function<void()> done = {});
    // `cancelled` is asked when the answer arrives: true leaves everything as it was.
    void checkSignInProviders(std::function<bool()> cancelled = {}, std::function<void()> done = {});
    void startBrowserSignIn(std::function<void()> done = {});
    void completeSignIn(const QString &code, std::function<void(bool signedIn)> done = {});
    void activate(const QString &code, const std::optional<QString> &verifier, bool fromCallback,
                  std::function<void(bool signedIn)> done = {});
    void signOut(std::function<void()> done = {});
    void signOutLocally();
    // The service refused the token an answer used.
    void handleSignedOut();

    // The replies: the account ("email" optional text), the exchange (a token that is
    // not empty and has no control character) and the providers (true when "apple" or
    // "google" is offered). None when the reply is not of that form.
    static std::optional<Info> readInfo(const QJsonObject &reply);
    static std::optional<QString> readToken(const QJsonObject &reply);
    static std::optional<bool> readBrowserProviders(const QJsonObject &reply);

    // Unpadded Base64url of the bytes (43 characters for 32 bytes).
    static QString encodeVerifier(const QByteArray &bytes);
    // Unpadded Base64url of the SHA-256 of the verifier's UTF-8 bytes.
    static QString challengeFor(const QString &verifier);
    // A code that may be sent: not empty (after trimming), at most 4096 characters,
    // no control character.
    static bool isSendableCode(const QString &trimmedCode);

    // After every change of the account.
    std::function<void()> onChange;
    // Whether the system knows it is offline (tests give their own answer).
    ServiceErrors::OfflineProbe offlineProbe = ServiceErrors::systemReportsOffline;

Q_SIGNALS:
    // Published state changed (the windows redraw).
    void changed();

private:
    void callOnChange();
    // The keyring cannot be asked: say so and ask again later.
    void keyringUnavailable();
    void retryKeyring();
    std::optional<QUrl> signInPageAddress();
    void finishBrowserStart(std::function<void()> done);

    ServiceConfig m_service;
    SecretStore &m_secrets;
    UrlOpener &m_opener;
    const Clock &m_clock;
    QString m_deviceName;
    Timeouts m_timeouts;
    std::unique_ptr<Timer> m_keyringRetry;

    std::optional<Info> m_info;
    bool m_signedIn = false;
    bool m_busy = false;
    bool m_browserSignInAvailable = false;
    bool m_tokenUnreadable = false;
    std::optional<QString> m_notice;
    // Raised by every sign-out, so an exchange that ends after one stores nothing.
    quint64 m_signOuts = 0;
};
