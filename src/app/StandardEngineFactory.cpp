#include "app/StandardEngineFactory.h"

#include "engines/AnthropicEngine.h"
#include "platform/Log.h"

std::unique_ptr<AnswerEngine> StandardEngineFactory::makeAnthropic(const QString &apiKey)
{
    return std::make_unique<AnthropicEngine>(apiKey, AnthropicEngine::apiBaseUrl());
}

std::unique_ptr<AnswerEngine> StandardEngineFactory::makeHosted(const QString &, const QUrl &, std::function<void()>)
{
    appLogger().info(QStringLiteral("hosted answers are not part of this build"));
    return nullptr;
}
