#pragma once

#include "app/services/EngineFactory.h"

class AccountService;

// The engines of this build: the Anthropic engine against the public API (or the
// one ANTHROPIC_BASE_URL names) and the hosted service's engine.
class StandardEngineFactory final : public EngineFactory
{
public:
    // With the account, a refused token signs out only while it is still the stored
    // one: an old answer's 401 must not end a newer sign-in.
    explicit StandardEngineFactory(const AccountService *account = nullptr);

    std::unique_ptr<AnswerEngine> makeAnthropic(const QString &apiKey) override;
    std::unique_ptr<AnswerEngine> makeHosted(const QString &token, const QUrl &baseURL,
                                             std::function<void()> onSignedOut) override;
    void preconnectAnthropic() override;
    void preconnectHosted(const QUrl &baseURL) override;

private:
    const AccountService *m_account;
};
