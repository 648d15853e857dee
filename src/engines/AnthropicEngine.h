#pragma once

#include "engines/AnswerEngine.h"
#include "engines/ErrorBodyReader.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QNetworkRequest>
#include <QString>
#include <QUrl>

#include <chrono>
#include <optional>

// The answer engine that calls the Anthropic Messages API with the user's own key,
// streaming the answer as server-sent events.
class AnthropicEngine final : public AnswerEngine
{
    Q_DECLARE_TR_FUNCTIONS(AnthropicEngine)

public:
    // The API's public address, or the one ANTHROPIC_BASE_URL names when it is acceptable
    // (as the official clients allow: a gateway or a local test server). The program
    // passes it; engine tests pass their local server directly.
    static QUrl apiBaseUrl();
    // The address an ANTHROPIC_BASE_URL value stands for: only https, or plain http to a
    // loopback address, so the key never crosses a network unencrypted. None when the
    // value is refused (or empty).
    static std::optional<QUrl> acceptedBaseUrl(const QString &value);
    // A request is abandoned when no data moves for this long.
    static constexpr std::chrono::milliseconds kIdleTimeout{120000};

    AnthropicEngine(const QString &apiKey, const QUrl &baseUrl,
                    std::chrono::milliseconds idleTimeout = kIdleTimeout);

    const QString &apiKey() const { return m_apiKey; }
    const QUrl &baseUrl() const { return m_baseUrl; }

    std::unique_ptr<EngineStream> stream(const EngineRequest &request) override;

    // The HTTP request for an engine request: address, headers and JSON body.
    struct HttpRequest
    {
        QNetworkRequest request;
        QByteArray body;
    };
    HttpRequest makeRequest(const EngineRequest &request) const;

    // A key with a control character (a pasted line break, say) cannot go into a
    // header without changing the request, so it is refused before anything is sent.
    static bool isSendableKey(const QString &key);
    static QString unsendableKeyText();

    // The sentence for a response other than 200 (status 0: not an HTTP response).
    static EngineError failedResponse(int status, const ErrorBodyReader &body);
    static QString noResponseText();

private:
    QString m_apiKey;
    QUrl m_baseUrl;
    std::chrono::milliseconds m_idleTimeout;
};
