#pragma once

#include "app/services/EngineFactory.h"

#include <QStringList>

// Counts the engines asked for; `make` (when set) builds them, else none is made.
class FakeEngineFactory final : public EngineFactory
{
public:
    QStringList anthropicKeys;
    QStringList hostedTokens;
    std::function<std::unique_ptr<AnswerEngine>()> make;
    std::function<void()> lastSignedOut;
    // Connections opened ahead: "anthropic", or the hosted service's address.
    QStringList preconnects;

    std::unique_ptr<AnswerEngine> makeAnthropic(const QString &apiKey) override
    {
        anthropicKeys << apiKey;
        return make ? make() : nullptr;
    }
    std::unique_ptr<AnswerEngine> makeHosted(const QString &token, const QUrl &, std::function<void()> onSignedOut) override
    {
        hostedTokens << token;
        lastSignedOut = std::move(onSignedOut);
        return make ? make() : nullptr;
    }
    void preconnectAnthropic() override { preconnects << QStringLiteral("anthropic"); }
    void preconnectHosted(const QUrl &baseURL) override { preconnects << baseURL.toString(); }
};
