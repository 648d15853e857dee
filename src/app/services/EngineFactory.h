#pragma once

#include "engines/AnswerEngine.h"

#include <QString>
#include <QUrl>

#include <functional>
#include <memory>

// Makes the answer engine for one answer. Tests hand in engines that play scripts.
class EngineFactory
{
public:
    virtual ~EngineFactory() = default;

    // The Anthropic Messages API with the user's key.
    virtual std::unique_ptr<AnswerEngine> makeAnthropic(const QString &apiKey) = 0;
    // The hosted service with the account's token; `onSignedOut` is called (on any
    // thread) when the service refuses the token. None when this build cannot make one.
    virtual std::unique_ptr<AnswerEngine> makeHosted(const QString &token, const QUrl &baseURL,
                                                     std::function<void()> onSignedOut) = 0;

    // Open the connection the next answer of that source will use, ahead of it.
    // Nothing by default: engines that send nothing need none.
    virtual void preconnectAnthropic() {}
    virtual void preconnectHosted(const QUrl &baseURL) { Q_UNUSED(baseURL) }
};
