/*
 * Stands in for the account service with plain fields that the getters read back, so a test puts
 * the account in a state by assigning to them. Assigning publishes nothing; changeNow() tells the
 * listeners afterwards. Sign-in requests and provider checks are only stored, and stay unanswered
 * until the test acts on them.
 */
#pragma once

#include "app/services/AccountService.h"

#include <QList>

// An account whose state the test sets; operations are counted.
class FakeAccountService final : public AccountService
{
public:
    std::optional<QUrl> baseURL;
    std::optional<QUrl> site;
    bool hosted = false;
    bool signedIn = false;
    bool info = false;
    std::optional<QString> mail;
    bool busy = false;
    bool providers = false;
    std::optional<QString> noticeText;
    std::optional<QString> token;
    int refreshes = 0;
    // Counts handleSignedOut(); calls of signOut() go to serviceSignOuts.
    int signOuts = 0;
    int serviceSignOuts = 0;
    int browserStarts = 0;
    QList<ProviderCheck> providerChecks;
    QList<std::pair<QString, std::function<void(bool)>>> signIns;

    std::optional<QUrl> apiBaseURL() const override { return baseURL; }
    std::optional<QUrl> siteURL() const override { return site; }
    bool hostedAnswersEnabled() const override { return hosted; }
    bool isSignedIn() const override { return signedIn; }
    bool hasInfo() const override { return info; }
    // An address set in `mail` stays hidden until `info` is true as well.
    std::optional<QString> email() const override { return info ? mail : std::nullopt; }
    bool isBusy() const override { return busy; }
    bool browserSignInAvailable() const override { return providers; }
    std::optional<QString> notice() const override { return noticeText; }
    QString statusLine() const override
    {
        return signedIn ? QStringLiteral("Signed in") : QStringLiteral("Not signed in");
    }
    std::optional<QString> storedToken() const override { return token; }
    void refresh() override { ++refreshes; }
    void checkSignInProviders(ProviderCheck check) override { providerChecks.append(check); }
    void startBrowserSignIn() override { ++browserStarts; }
    void completeSignIn(const QString &code, std::function<void(bool)> done) override
    {
        // The code and callback are kept for the test to invoke; `signedIn` does not change here.
        signIns.append({code, std::move(done)});
    }
    void signOut() override
    {
        ++serviceSignOuts;
        // State is cleared before publishing, so listeners already see the signed-out account.
        // `info` and `mail` are left as they were.
        signedIn = false;
        token.reset();
        changeNow();
    }
    void handleSignedOut() override
    {
        ++signOuts;
        signedIn = false;
        token.reset();
        changeNow();
    }

    // Answers the newest provider check unless it was cancelled.
    void answerProviders(bool offered)
    {
        // Only the newest check counts: with two stored and the second cancelled, nothing happens
        // even if the first is still live. The check stays in the list afterwards.
        if (providerChecks.isEmpty() || providerChecks.last().isCancelled())
            return;
        providers = offered;
        // The provider check publishes but never calls the controller's callback.
        Q_EMIT changed();
    }

    // The account changed: publish and call the controller's callback.
    void changeNow()
    {
        // Signal receivers connected directly run before the callback, which may be unset.
        Q_EMIT changed();
        if (onChange)
            onChange();
    }
};
