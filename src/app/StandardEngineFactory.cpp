#include "app/StandardEngineFactory.h"

#include "app/services/AccountService.h"
#include "engines/AnthropicEngine.h"
#include "engines/SharedNetwork.h"
#include "service/BrindlarkEngine.h"

#include <QPointer>

StandardEngineFactory::StandardEngineFactory(const AccountService *account)
    : m_account(account)
{
}

std::unique_ptr<AnswerEngine> StandardEngineFactory::makeAnthropic(const QString &apiKey)
{
    return std::make_unique<AnthropicEngine>(apiKey, AnthropicEngine::apiBaseUrl());
}

std::unique_ptr<AnswerEngine> StandardEngineFactory::makeHosted(const QString &token, const QUrl &baseURL,
                                                                std::function<void()> onSignedOut)
{
    // The engine runs on the main event loop, so the account is asked there.
    QPointer<const AccountService> account(m_account);
    const bool checked = m_account != nullptr;
    auto report = [account, checked, token, onSignedOut] {
        if (checked && (!account || account->storedToken() != token))
            return;
        if (onSignedOut)
            onSignedOut();
    };
    return std::make_unique<BrindlarkEngine>(token, baseURL.toString(QUrl::FullyEncoded), report);
}

void StandardEngineFactory::preconnectAnthropic()
{
    SharedNetwork::preconnect(AnthropicEngine::apiBaseUrl());
}

void StandardEngineFactory::preconnectHosted(const QUrl &baseURL)
{
    SharedNetwork::preconnect(baseURL);
}
