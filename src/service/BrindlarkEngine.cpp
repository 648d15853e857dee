/*
 * Turns a question into an HTTP request for the hosted service and hands back a stream that reads
 * the answer. stream() tests the token first, lets makeRequest() build the headers and the JSON
 * body, and gives both to an SseAnswerStream with a handler that turns a status into an
 * EngineError. That handler holds its own shared copy of the signed-out callback and does not use
 * the engine, so it does not depend on the engine's lifetime.
 */
#include "service/BrindlarkEngine.h"

#include "engines/SseAnswerStream.h"
#include "service/ServiceConfig.h"
#include "service/ServiceErrors.h"
#include "service/ServiceRequest.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <memory>

BrindlarkEngine::BrindlarkEngine(const QString &token, const QString &baseText, std::function<void()> onSignedOut,
                                 std::chrono::milliseconds idleTimeout)
    : m_token(token)
    , m_baseText(baseText)
    , m_onSignedOut(std::move(onSignedOut))
    , m_idleTimeout(idleTimeout)
{
}

QString BrindlarkEngine::serviceModel(const QString &model)
{
    // The match is exact and case-sensitive; an empty model gives "opus" too.
    return model == QLatin1String("claude-sonnet-5-5") ? QStringLiteral("sonnet") : QStringLiteral("opus");
}

BrindlarkEngine::HttpRequest BrindlarkEngine::makeRequest(const EngineRequest &request) const
{
    QNetworkRequest http(ServiceConfig::appendPath(m_baseText, QStringLiteral("api/v1/answers")));
    http.setRawHeader("Content-Type", "application/json");
    // The token is joined in as it stands: stream() has tested it before it calls this method, and
    // another caller must do the same.
    http.setRawHeader("Authorization", "Bearer " + m_token.toUtf8());
    QJsonArray messages;
    for (const EngineMessage &message : request.messages)
        messages.append(QJsonObject{{QStringLiteral("role"), message.role},
                                    {QStringLiteral("content"), message.text}});
    // The system text travels beside the messages as its own member, not as a message with a role.
    const QJsonObject body{
        {QStringLiteral("model"), serviceModel(request.model)},
        {QStringLiteral("effort"), request.effort},
        {QStringLiteral("kind"), request.kind},
        {QStringLiteral("system"), request.system},
        {QStringLiteral("messages"), messages},
    };
    return {http, QJsonDocument(body).toJson(QJsonDocument::Compact)};
}

std::unique_ptr<EngineStream> BrindlarkEngine::stream(const EngineRequest &request)
{
    // A token with a control character would add header lines: nothing is sent.
    if (!ServiceRequest::isSendableToken(m_token))
        return SseAnswerStream::refused(EngineError{ServiceErrors::serviceErrorMessage({}, 401)});
    const HttpRequest http = makeRequest(request);
    // Shared so the stream's copy of the handler reports a refused token once at most.
    auto onSignedOut = std::make_shared<std::function<void()>>(m_onSignedOut);
    return std::make_unique<SseAnswerStream>(http.request, http.body, m_idleTimeout,
                                             [onSignedOut](int status, const ErrorBodyReader &body) {
                                                 if (status == 401 && *onSignedOut) {
                                                     // Taken out and cleared before the call, so a second
                                                     // 401, even one that comes while report() runs,
                                                     // finds an empty function. A moved-from
                                                     // std::function has unspecified content, hence the
                                                     // explicit nullptr. m_onSignedOut itself stays set,
                                                     // so the next stream() can report again.
                                                     const std::function<void()> report = std::move(*onSignedOut);
                                                     *onSignedOut = nullptr;
                                                     report();
                                                 }
                                                 // Status 0: no HTTP reply, or an event line past
                                                 // the reader's limit; neither can be read.
                                                 if (status == 0)
                                                     return EngineError{ServiceErrors::unreadableReplyMessage()};
                                                 // A 401 ends here as well: the callback comes in
                                                 // addition to the error, not in place of it.
                                                 return EngineError{
                                                     ServiceErrors::serviceErrorMessage(body.body(), status)};
                                             });
}
