/*
 * Keeps the account's signed-in state in step with the token in the keyring and with what the
 * service answers. A browser sign-in stores a verifier, opens a page that carries its challenge,
 * and later exchanges the returned code for a token, which is saved before the state changes and
 * the account is read. Replies arrive later, so they are checked against the present state: a
 * refresh compares tokens, an exchange compares the sign-out counter. State is updated first, then
 * announced, and the caller's callback comes last.
 */
#include "service/BrindlarkAccount.h"

#include "platform/Clock.h"
#include "platform/Log.h"
#include "platform/SecretStore.h"
#include "platform/TimerSource.h"
#include "platform/UrlOpener.h"
#include "service/ServiceErrors.h"
#include "service/ServiceRequest.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QPointer>
#include <QRandomGenerator>
#include <QUrlQuery>

#include <array>

namespace {

const Logger &accountLogger()
{
    static const Logger logger(QStringLiteral("account"));
    return logger;
}

// Covers the Unicode control category, so line feed and carriage return match, while an ordinary
// space does not.
bool hasControlCharacter(const QString &text)
{
    for (const QChar c : text)
        if (c.category() == QChar::Other_Control)
            return true;
    return false;
}

} // namespace

// --- Records

std::optional<BrindlarkAccount::Info> BrindlarkAccount::readInfo(const QJsonObject &reply)
{
    // Read errors gather in the context, so it is asked after the last field. A missing email is
    // no error and leaves the field empty.
    StrictJson::Context context;
    const StrictJson::Object object(reply, context);
    Info info;
    info.email = object.optionalString(QStringLiteral("email"));
    if (!context.ok())
        return std::nullopt;
    return info;
}

std::optional<QString> BrindlarkAccount::readToken(const QJsonObject &reply)
{
    StrictJson::Context context;
    const QString token = StrictJson::Object(reply, context).string(QStringLiteral("token"));
    // An empty token would delete the stored one; a control character would add
    // header lines. Neither is a token.
    if (!context.ok() || token.isEmpty() || hasControlCharacter(token))
        return std::nullopt;
    return token;
}

std::optional<bool> BrindlarkAccount::readBrowserProviders(const QJsonObject &reply)
{
    StrictJson::Context context;
    const QStringList providers = StrictJson::Object(reply, context).stringList(QStringLiteral("providers"));
    if (!context.ok())
        return std::nullopt;
    // A well-formed list without either name gives false, which differs from none: ["email"] is
    // false, a reply with no usable list is none.
    return providers.contains(QLatin1String("apple")) || providers.contains(QLatin1String("google"));
}

std::optional<BrindlarkAccount::PendingSignIn> BrindlarkAccount::PendingSignIn::read(const QByteArray &json)
{
    StrictJson::Context context;
    const QJsonValue value = StrictJson::parse(json, context);
    // The parse is checked before the fields are read, and the context is asked again afterwards
    // to catch a missing or mistyped field.
    if (!context.ok())
        return std::nullopt;
    const StrictJson::Object object = StrictJson::Value(value, context).toObject();
    PendingSignIn pending;
    pending.verifier = object.string(QStringLiteral("verifier"));
    pending.started = object.date(QStringLiteral("started"));
    if (!context.ok())
        return std::nullopt;
    return pending;
}

QByteArray BrindlarkAccount::PendingSignIn::write() const
{
    // The keys must match those in read(), or a stored sign-in could not be resumed.
    return StrictJson::compact(QJsonObject{{QStringLiteral("verifier"), verifier}, {QStringLiteral("started"), started}});
}

QString BrindlarkAccount::encodeVerifier(const QByteArray &bytes)
{
    // The URL alphabet uses - and _ in place of + and /, and the padding is dropped, so the text
    // can stand in a query without escaping.
    return QString::fromLatin1(bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

QString BrindlarkAccount::challengeFor(const QString &verifier)
{
    // The hash is taken over the encoded text, not over the random bytes behind it. A 32-byte
    // digest gives 43 characters again.
    return encodeVerifier(QCryptographicHash::hash(verifier.toUtf8(), QCryptographicHash::Sha256));
}

bool BrindlarkAccount::isSendableCode(const QString &trimmedCode)
{
    // The caller trims first, as activate() does; the length counts UTF-16 units, so a character
    // outside the basic plane counts as two.
    return !trimmedCode.isEmpty() && trimmedCode.size() <= kMaxCodeLength && !hasControlCharacter(trimmedCode);
}

// --- Life

BrindlarkAccount::BrindlarkAccount(const ServiceConfig &service, SecretStore &secrets, UrlOpener &opener,
                                   const Clock &clock, TimerSource &timers, QString deviceName, Timeouts timeouts,
                                   QObject *parent)
    : QObject(parent)
    , m_service(service)
    , m_secrets(secrets)
    , m_opener(opener)
    , m_clock(clock)
    , m_deviceName(std::move(deviceName))
    , m_timeouts(timeouts)
    , m_keyringRetry(timers.makeTimer([this] { retryKeyring(); }))
{
    // Only the keyring is asked here, not the service, so the account details stay empty until a
    // refresh. The retry timer already exists at this point, which keyringUnavailable() relies on.
    if (const std::optional<QString> name = m_service.tokenAccountName()) {
        const SecretStore::ReadResult token = m_secrets.read(*name);
        if (token.unavailable())
            keyringUnavailable();
        else
            m_signedIn = token.found();
    }
}

// Defined here because the header only declares Timer, and deleting it through unique_ptr needs
// the complete type.
BrindlarkAccount::~BrindlarkAccount() = default;

QString BrindlarkAccount::statusLine() const
{
    return m_signedIn ? QCoreApplication::translate("BrindlarkAccount", "Signed in")
                      : QCoreApplication::translate("BrindlarkAccount", "Not signed in");
}

void BrindlarkAccount::callOnChange()
{
    // Calling an empty std::function would throw.
    if (onChange)
        onChange();
}

std::optional<QString> BrindlarkAccount::storedToken() const
{
    const std::optional<QString> name = m_service.tokenAccountName();
    if (!name)
        return std::nullopt;
    // A missing item and a keyring that cannot be asked both come out as none. Code that must tell
    // them apart reads the keyring itself.
    return m_secrets.read(*name).valueIfFound();
}

// Only sets state; announcing it is left to the caller.
void BrindlarkAccount::keyringUnavailable()
{
    m_tokenUnreadable = true;
    m_signedIn = false;
    m_notice = ServiceErrors::keyringLockedMessage();
    // A running timer is not restarted, so repeated failures do not push the next attempt back: a
    // refresh 14 s into the wait leaves it due 1 s later.
    if (!m_keyringRetry->isActive())
        m_keyringRetry->start(kKeyringRetryMs, true);
}

void BrindlarkAccount::retryKeyring()
{
    const std::optional<QString> name = m_service.tokenAccountName();
    if (!name) {
        m_keyringRetry->stop();
        return;
    }
    const SecretStore::ReadResult token = m_secrets.read(*name);
    // Still no answer: the timer is left running and nothing is announced, since nothing has
    // changed.
    if (token.unavailable())
        return;
    m_keyringRetry->stop();
    accountLogger().info(QStringLiteral("the keyring answers again"));
    m_tokenUnreadable = false;
    m_signedIn = token.found();
    // Only the keyring's own notice is withdrawn; one that another operation has set since then
    // stays.
    if (m_notice == ServiceErrors::keyringLockedMessage())
        m_notice.reset();
    Q_EMIT changed();
    callOnChange();
    if (m_signedIn)
        refresh();
}

// --- Reading the account

void BrindlarkAccount::refresh(std::function<void()> done)
{
    const std::optional<QString> name = m_service.tokenAccountName();
    const SecretStore::ReadResult token = name ? m_secrets.read(*name) : SecretStore::ReadResult{};
    if (token.unavailable()) {
        keyringUnavailable();
        Q_EMIT changed();
        if (done)
            done();
        return;
    }
    if (!token.found()) {
        m_signedIn = false;
        m_info.reset();
        Q_EMIT changed();
        if (done)
            done();
        return;
    }
    // The token is kept for the reply, which compares it with the one stored by then.
    const QString used = token.value;
    ServiceRequest::get(*m_service.requestURL(QStringLiteral("api/v1/account")), used, m_timeouts.account, this,
                        [this, used, done](const ServiceReply &reply) {
                            // A reply for a token no longer stored (signed out, or signed in
                            // anew meanwhile) describes nobody here.
                            if (storedToken() != used) {
                                if (done)
                                    done();
                                return;
                            }
                            // Only a real 401 ends the sign-in. After a transport failure or
                            // another status the token and the last known details stay, and just
                            // the notice changes.
                            if (!reply.transportFailed && reply.status == 401) {
                                signOutLocally();
                                m_notice = ServiceErrors::signedOutMessage();
                            } else if (const std::optional<QJsonObject> object = reply.object()) {
                                if (const std::optional<Info> info = readInfo(*object)) {
                                    m_info = info;
                                    m_notice.reset();
                                } else {
                                    // The service answered, but not in the expected form, so the
                                    // earlier details are kept.
                                    m_notice = ServiceErrors::unreadableReplyMessage();
                                }
                            } else {
                                m_notice = reply.failureMessage(offlineProbe);
                            }
                            Q_EMIT changed();
                            callOnChange();
                            if (done)
                                done();
                        });
}

void BrindlarkAccount::checkSignInProviders(std::function<bool()> cancelled, std::function<void()> done)
{
    const std::optional<QUrl> url = m_service.requestURL(QStringLiteral("api/v1/signin/providers"));
    if (!url) {
        if (done)
            done();
        return;
    }
    ServiceRequest::get(
        *url, std::nullopt, m_timeouts.providers, this,
        [this, cancelled, done](const ServiceReply &reply) {
            // Cancelling suppresses the result only; `done` still runs, so a caller waiting for it
            // is released.
            if (!cancelled || !cancelled()) {
                const std::optional<QJsonObject> object = reply.object();
                // A failed request, an unreadable reply and a list without a known provider all
                // count as not available. An earlier true is therefore overwritten by a failed
                // check.
                m_browserSignInAvailable = object && readBrowserProviders(*object).value_or(false);
                Q_EMIT changed();
            }
            if (done)
                done();
        },
        true);
}

// --- Browser sign-in

std::optional<BrindlarkAccount::PendingSignIn> BrindlarkAccount::loadPendingSignIn()
{
    const std::optional<QString> name = m_service.pendingSignInAccountName();
    if (!name)
        return std::nullopt;
    const std::optional<QString> stored = m_secrets.read(*name).valueIfFound();
    if (!stored)
        return std::nullopt;
    const std::optional<PendingSignIn> pending = PendingSignIn::read(stored->toUtf8());
    if (!pending)
        return std::nullopt;
    // Both times are in reference seconds. The limit itself is already too old: a sign-in started
    // at 1000 is returned at 2799 and deleted at 2800.
    const double age = StrictJson::toReferenceSeconds(m_clock.now()) - pending->started;
    if (age < double(kPendingLifetimeSeconds))
        return pending;
    m_secrets.write(*name, QString());
    return std::nullopt;
}

std::optional<QUrl> BrindlarkAccount::signInPageAddress()
{
    const std::optional<QString> name = m_service.pendingSignInAccountName();
    if (!m_browserSignInAvailable || !name)
        return std::nullopt;
    QString verifier;
    const std::optional<PendingSignIn> pending = loadPendingSignIn();
    const double now = StrictJson::toReferenceSeconds(m_clock.now());
    // Starting again within ten minutes reuses the verifier, so a page opened earlier can still
    // complete. The start time is not renewed: a verifier reused at 599 s still expires at 1800 s.
    // From 600 s on a new one replaces it.
    if (pending && now - pending->started < double(kVerifierReuseSeconds)) {
        verifier = pending->verifier;
    } else {
        // Eight 32-bit words from the system's generator make 32 random bytes, which encode to 43
        // characters.
        std::array<quint32, 8> words;
        QRandomGenerator::system()->fillRange(words.data(), words.size());
        verifier = encodeVerifier(QByteArray(reinterpret_cast<const char *>(words.data()), sizeof(words)));
        // The verifier must be stored before the page opens, because completeSignIn() reads it
        // back from the keyring. Without it the returned code could not be exchanged.
        if (!m_secrets.write(*name, QString::fromUtf8(PendingSignIn{verifier, now}.write()))) {
            accountLogger().error(QStringLiteral("browser sign-in not started: the keyring refused the pending "
                                                 "sign-in"));
            return std::nullopt;
        }
    }
    QUrl page = *m_service.requestURL(QStringLiteral("signin"));
    QUrlQuery query;
    // Only the challenge goes into the address; the verifier itself is first sent with the
    // exchange.
    query.addQueryItem(QStringLiteral("app_challenge"), challengeFor(verifier));
    page.setQuery(query);
    return page;
}

void BrindlarkAccount::startBrowserSignIn(std::function<void()> done)
{
    // The providers are asked only while browser sign-in is not known to be available. With no
    // base address there is nobody to ask, and finishBrowserStart() then reports the failure.
    if (!m_browserSignInAvailable && m_service.apiBaseURL()) {
        // The callback runs later, so it checks that the account still exists before using it.
        QPointer<BrindlarkAccount> self(this);
        checkSignInProviders({}, [self, done] {
            if (self)
                self->finishBrowserStart(done);
        });
        return;
    }
    finishBrowserStart(std::move(done));
}

void BrindlarkAccount::finishBrowserStart(std::function<void()> done)
{
    const std::optional<QUrl> page = signInPageAddress();
    if (!page)
        accountLogger().error(m_browserSignInAvailable
                                  ? QStringLiteral("browser sign-in not started")
                                  : QStringLiteral("browser sign-in not started: the service offers none"));
    // A missing page and a browser that would not open end in the same notice. `done` carries no
    // result, so a caller learns the outcome from the notice.
    if (page && m_opener.open(*page)) {
        accountLogger().info(QStringLiteral("sign-in page opened in the browser"));
        m_notice.reset();
    } else {
        m_notice = ServiceErrors::browserStartMessage();
    }
    Q_EMIT changed();
    if (done)
        done();
}

void BrindlarkAccount::completeSignIn(const QString &code, std::function<void(bool)> done)
{
    const std::optional<QString> name = m_service.pendingSignInAccountName();
    // Asked separately because loadPendingSignIn() returns none for an unavailable keyring too,
    // and the user would then be told to start again rather than that the keyring is locked.
    if (name && m_secrets.read(*name).unavailable()) {
        m_notice = ServiceErrors::keyringLockedMessage();
        Q_EMIT changed();
        if (done)
            done(false);
        return;
    }
    const std::optional<PendingSignIn> pending = loadPendingSignIn();
    if (!pending) {
        accountLogger().info(QStringLiteral("sign-in link ignored: no sign-in pending"));
        // Someone already signed in, for instance after following the same link twice, sees no
        // notice, as the sign-in they have is unaffected.
        if (!m_signedIn) {
            m_notice = ServiceErrors::startAgainMessage();
            Q_EMIT changed();
        }
        if (done)
            done(false);
        return;
    }
    activate(code, pending->verifier, true, std::move(done));
}

void BrindlarkAccount::activate(const QString &code, const std::optional<QString> &verifier, bool fromCallback,
                                std::function<void(bool)> done)
{
    const QString trimmed = code.trimmed();
    const std::optional<QString> tokenName = m_service.tokenAccountName();
    // These refusals happen before anything is sent and set no notice; a second call during an
    // exchange gets false and leaves the first one running.
    if (m_busy || !isSendableCode(trimmed) || !tokenName) {
        if (done)
            done(false);
        return;
    }
    // Stays set until `finish` runs, which each path through the reply leads to. A new early
    // return in the reply must call it too, or later activations would be refused.
    m_busy = true;
    Q_EMIT changed();
    QJsonObject body{{QStringLiteral("code"), trimmed},
                     {QStringLiteral("device"), m_deviceName.isEmpty() ? QStringLiteral("computer") : m_deviceName}};
    // Sent in clear so the service can hash it and compare the result with the challenge the page
    // carried.
    if (verifier)
        body.insert(QStringLiteral("app_verifier"), *verifier);
    if (fromCallback)
        body.insert(QStringLiteral("app_callback"), QStringLiteral("1"));
    // The count is copied now and compared in the reply. If it was 2 here and a sign-out makes it
    // 3, the token that arrives is not stored.
    const quint64 signOuts = m_signOuts;
    ServiceRequest::postJSON(
        *m_service.requestURL(QStringLiteral("api/v1/activate")), body, std::nullopt, m_timeouts.exchange, this,
        [this, verifier, signOuts, tokenName, done](const ServiceReply &reply) {
            auto finish = [this, done](bool signedIn) {
                m_busy = false;
                Q_EMIT changed();
                if (done)
                    done(signedIn);
            };
            const std::optional<QJsonObject> object = reply.object();
            const std::optional<QString> token = object ? readToken(*object) : std::nullopt;
            if (!token) {
                // A reply that succeeded but held no valid token has no failure message of its
                // own, hence the fallback.
                m_notice = reply.failureMessage(offlineProbe).value_or(ServiceErrors::unreadableReplyMessage());
                accountLogger().error(QStringLiteral("sign-in code not exchanged (status %1)"),
                                      {Logger::pub(reply.status)});
                finish(false);
                callOnChange();
                return;
            }
            if (signOuts != m_signOuts) {
                // Signed out while the exchange ran: the new token ends at the service too.
                accountLogger().info(QStringLiteral("sign-in ended after a sign-out: token discarded"));
                // The new token authorizes its own sign-out. The outcome is ignored because
                // nothing was stored here.
                ServiceRequest::postJSON(*m_service.requestURL(QStringLiteral("api/v1/signout")), QJsonObject(),
                                         *token, m_timeouts.signOut, this, [](const ServiceReply &) {});
                finish(false);
                return;
            }
            // The state follows the keyring: the account counts as signed in only once the token
            // is saved, and the refresh below reads it from there. The item's name was taken when
            // the exchange began.
            if (!m_secrets.write(*tokenName, *token)) {
                accountLogger().error(QStringLiteral("sign-in token not saved: the keyring refused it"));
                m_notice = ServiceErrors::tokenNotSavedMessage();
                finish(false);
                return;
            }
            // Removed only after the token is saved, so a failed exchange leaves the pending
            // sign-in usable. The verifier is compared because a newer sign-in may have been
            // started meanwhile, and that one must survive.
            if (verifier) {
                const std::optional<QString> pendingName = m_service.pendingSignInAccountName();
                const std::optional<PendingSignIn> pending = loadPendingSignIn();
                if (pendingName && pending && pending->verifier == *verifier)
                    m_secrets.write(*pendingName, QString());
            }
            accountLogger().info(QStringLiteral("signed in"));
            m_tokenUnreadable = false;
            m_signedIn = true;
            m_notice.reset();
            Q_EMIT changed();
            QPointer<BrindlarkAccount> self(this);
            // The account stays busy until the details have been read. The result is taken
            // afterwards, so a token the service refuses at once with 401 is reported as false.
            refresh([self, finish] {
                if (self)
                    finish(self->m_signedIn);
            });
        });
}

// --- Signing out

void BrindlarkAccount::signOut(std::function<void()> done)
{
    const std::optional<QString> tokenName = m_service.tokenAccountName();
    const SecretStore::ReadResult token = tokenName ? m_secrets.read(*tokenName) : SecretStore::ReadResult{};
    if (token.unavailable()) {
        // Deleting what cannot be read could not be confirmed: nothing is touched.
        keyringUnavailable();
        Q_EMIT changed();
        callOnChange();
        if (done)
            done();
        return;
    }
    // Raised before the request goes out, so an exchange already running sees the sign-out
    // whichever reply comes first.
    ++m_signOuts;
    // With the pending sign-in gone, a link still open in the browser can no longer complete.
    if (const std::optional<QString> pendingName = m_service.pendingSignInAccountName())
        m_secrets.write(*pendingName, QString());
    // Runs after the service's reply whatever that reply is, so signing out works offline too.
    // Until then the token stays stored and the account still counts as signed in.
    auto finish = [this, done] {
        signOutLocally();
        m_notice.reset();
        accountLogger().info(QStringLiteral("signed out"));
        Q_EMIT changed();
        callOnChange();
        if (done)
            done();
    };
    // With no token there is nothing to end at the service, but local state and the notice are
    // cleared all the same.
    if (!token.found()) {
        finish();
        return;
    }
    ServiceRequest::postJSON(*m_service.requestURL(QStringLiteral("api/v1/signout")), QJsonObject(), token.value,
                             m_timeouts.signOut, this, [finish](const ServiceReply &) { finish(); });
}

// Clears the token and details without a notice or signal, and without raising the sign-out
// counter; callers do what they need of that themselves.
void BrindlarkAccount::signOutLocally()
{
    if (const std::optional<QString> name = m_service.tokenAccountName())
        m_secrets.write(*name, QString());
    m_signedIn = false;
    m_info.reset();
}

void BrindlarkAccount::handleSignedOut()
{
    // Raised here too, so an exchange in progress stores nothing after the refusal. Unlike
    // signOut(), this sends no request, since the token is already refused, and it leaves a
    // pending browser sign-in in place.
    ++m_signOuts;
    signOutLocally();
    m_notice = ServiceErrors::signedOutMessage();
    accountLogger().info(QStringLiteral("the service refused the token: signed out"));
    Q_EMIT changed();
    callOnChange();
}
