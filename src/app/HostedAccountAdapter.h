#pragma once

#include "app/services/AccountService.h"

class BrindlarkAccount;

// The controller's and the windows' view of the hosted-service account.
class HostedAccountAdapter final : public AccountService
{
public:
    explicit HostedAccountAdapter(BrindlarkAccount &account, QObject *parent = nullptr);

    std::optional<QUrl> apiBaseURL() const override;
    std::optional<QUrl> siteURL() const override;
    bool hostedAnswersEnabled() const override;
    bool isSignedIn() const override;
    bool hasInfo() const override;
    std::optional<QString> email() const override;
    bool isBusy() const override;
    bool browserSignInAvailable() const override;
    std::optional<QString> notice() const override;
    QString statusLine() const override;
    std::optional<QString> storedToken() const override;
    bool tokenUnreadable() const override;

    void refresh() override;
    void checkSignInProviders(ProviderCheck check) override;
    void startBrowserSignIn() override;
    void completeSignIn(const QString &code, std::function<void(bool exchanged)> done) override;
    void signOut() override;
    void handleSignedOut() override;

private:
    BrindlarkAccount &m_account;
};
