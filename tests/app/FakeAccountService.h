#pragma once

#include "app/services/AccountService.h"

#include <QList>

// An account whose state the test sets; operations are counted.
class FakeAccountService final : public AccountService
{
public:
    std::optional<QUrl> baseURL;
    bool hosted = false;
    bool signedIn = false;
    bool info = false;
    std::optional<QString> token;
    int refreshes = 0;
    int signOuts = 0;
    QList<std::pair<QString, std::function<void(bool)>>> signIns;

    std::optional<QUrl> apiBaseURL() const override { return baseURL; }
    bool hostedAnswersEnabled() const override { return hosted; }
    bool isSignedIn() const override { return signedIn; }
    bool hasInfo() const override { return info; }
    std::optional<QString> storedToken() const override { return token; }
    void refresh() override { ++refreshes; }
    void completeSignIn(const QString &code, std::function<void(bool)> done) override
    {
        signIns.append({code, std::move(done)});
    }
    void handleSignedOut() override
    {
        ++signOuts;
        signedIn = false;
        token.reset();
        changeNow();
    }

    // The account changed: publish and call the controller's callback.
    void changeNow()
    {
        Q_EMIT changed();
        if (onChange)
            onChange();
    }
};
