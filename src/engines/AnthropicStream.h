#pragma once

#include "engines/EngineStream.h"
#include "engines/ErrorBodyReader.h"
#include "engines/SseLineReader.h"
#include "engines/StreamEventDecoder.h"

#include <QCoreApplication>
#include <QNetworkRequest>

#include <chrono>
#include <memory>

class ApiTransfer;

// The stream of one Anthropic answer: posts the request, then reads a 200 response as
// server-sent events and any other status as a capped error body that becomes the
// service's sentence.
class AnthropicStream final : public EngineStream
{
    Q_OBJECT

public:
    AnthropicStream(const QNetworkRequest &request, const QByteArray &body,
                    std::chrono::milliseconds idleTimeout);
    ~AnthropicStream() override;

    // A stream that sends nothing and fails with the error.
    static std::unique_ptr<EngineStream> refused(const EngineError &error);

    static QString noResponseText();

protected:
    void stopWork() override;

private:
    AnthropicStream();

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
};
