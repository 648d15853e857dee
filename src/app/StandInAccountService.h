#pragma once

#include "app/services/AccountService.h"

// Stands in for the hosted-service account until it is built: the build offers
// no hosted answers and nobody is signed in. Says so once in the log.
class StandInAccountService final : public AccountService
{
public:
    explicit StandInAccountService(QObject *parent = nullptr);

    std::optional<QUrl> apiBaseURL() const override { return std::nullopt; }
    bool hostedAnswersEnabled() const override { return false; }
    bool isSignedIn() const override { return false; }
    bool hasInfo() const override { return false; }
    std::optional<QString> storedToken() const override { return std::nullopt; }
    void refresh() override {}
    void completeSignIn(const QString &code, std::function<void(bool)> done) override;
    void handleSignedOut() override {}
};
