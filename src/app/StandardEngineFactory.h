#pragma once

#include "app/services/EngineFactory.h"

// The engines of this build: the Anthropic engine against the public API. The
// hosted engine is not part of this build yet, so none is made for it.
class StandardEngineFactory final : public EngineFactory
{
public:
    std::unique_ptr<AnswerEngine> makeAnthropic(const QString &apiKey) override;
    std::unique_ptr<AnswerEngine> makeHosted(const QString &token, const QUrl &baseURL,
                                             std::function<void()> onSignedOut) override;
};
