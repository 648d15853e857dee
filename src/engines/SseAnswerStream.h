#pragma once

#include "engines/EngineStream.h"
#include "engines/ErrorBodyReader.h"
#include "engines/SseLineReader.h"
#include "engines/StreamEventDecoder.h"

#include <QNetworkRequest>

#include <chrono>
#include <functional>
#include <memory>

class ApiTransfer;

// The stream of one answer from a service that speaks the Anthropic event vocabulary
// as server-sent events: posts the request, then reads a 200 response event by event
// and any other response as a capped error body, which the engine turns into the
// user's sentence.
class SseAnswerStream final : public EngineStream
{
    Q_OBJECT

public:
    // Turns a response other than 200 into the error the stream ends with: its HTTP
    // status and up to 65537 bytes of its body. Status 0 is a reply that cannot be
    // read: not HTTP, or an event stream with a line beyond the line reader's limit.
    using FailedResponse = std::function<EngineError(int status, const ErrorBodyReader &body)>;

    SseAnswerStream(const QNetworkRequest &request, const QByteArray &body,
                    std::chrono::milliseconds idleTimeout, FailedResponse failedResponse);
    ~SseAnswerStream() override;

    // A stream that sends nothing and fails with the error.
    static std::unique_ptr<EngineStream> refused(const EngineError &error);

    bool isRequestSent() const override;

protected:
    void stopWork() override;

private:
    SseAnswerStream();

    enum class Phase { Waiting, Streaming, ReadingError };

    void onResponseStarted();
    void onReadyRead();
    void onFinished();
    void onFailed(const QString &text);
    // Each returns false when reading must stop (and `this` may be gone).
    bool readEvents(QByteArrayView chunk);
    bool takeLine(QByteArrayView line);
    void readErrorBody();
    void failWithErrorBody();

    ApiTransfer *m_transfer = nullptr;
    Phase m_phase = Phase::Waiting;
    SseLineReader m_lines;
    StreamEventDecoder m_decoder;
    ErrorBodyReader m_errorBody;
    FailedResponse m_failedResponse;
};
