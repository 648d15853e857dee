#pragma once

#include "app/services/AccountService.h"

// Stands in for the hosted-service account until it is built: the build offers
// no hosted answers and nobody is signed in. Says so once in the log.
class StandInAccountService final : public AccountService
{
public:
    explicit StandInAccountService(QObject *parent = nullptr);

    std::optional<QUrl> apiBaseURL() const override { return std::nullopt; }
    std::optional<QUrl> siteURL() const override { return std::nullopt; }
    bool hostedAnswersEnabled() const override { return false; }
    bool isSignedIn() const override { return false; }
    bool hasInfo() const override { return false; }
    std::optional<QString> email() const override { return std::nullopt; }
    bool isBusy() const override { return false; }
    bool browserSignInAvailable() const override { return false; }
    std::optional<QString> notice() const override { return std::nullopt; }
    QString statusLine() const override;
    std::optional<QString> storedToken() const override { return std::nullopt; }
    void refresh() override {}
    void checkSignInProviders(ProviderCheck) override {}
    void startBrowserSignIn() override {}
    void completeSignIn(const QString &code, std::function<void(bool)> done) override;
    void signOut() override {}
    void handleSignedOut() override {}
};
