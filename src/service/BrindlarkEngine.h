#pragma once

#include "engines/AnswerEngine.h"
#include "engines/ErrorBodyReader.h"

#include <QByteArray>
#include <QNetworkRequest>
#include <QString>
#include <QUrl>

#include <chrono>
#include <functional>

// The answer engine of Brindlark's hosted service: posts the question to
// "api/v1/answers" with the account token and reads the reply as the same
// server-sent events the Anthropic API sends. A refused token (401) is reported
// through onSignedOut, once, before the stream fails with the service's sentence.
// Runs on the main event loop, like the Anthropic engine.
class BrindlarkEngine final : public AnswerEngine
{
public:
    static constexpr std::chrono::milliseconds kIdleTimeout{120000};

    // `baseText` is the service's base address as configured.
    BrindlarkEngine(const QString &token, const QString &baseText, std::function<void()> onSignedOut,
                    std::chrono::milliseconds idleTimeout = kIdleTimeout);

    std::unique_ptr<EngineStream> stream(const EngineRequest &request) override;

    struct HttpRequest
    {
        QNetworkRequest request;
        QByteArray body;
    };
    HttpRequest makeRequest(const EngineRequest &request) const;

    // The service's name for a model: "sonnet" for exactly claude-sonnet-5-5, else "opus".
    static QString serviceModel(const QString &model);

private:
    QString m_token;
    QString m_baseText;
    std::function<void()> m_onSignedOut;
    std::chrono::milliseconds m_idleTimeout;
};
