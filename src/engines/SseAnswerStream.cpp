/*
 * Runs one HTTP POST and turns its reply into the events, the end or the failure of an engine
 * stream. The status picks the path when the response starts: a 200 body goes through the line
 * reader and the decoder to `deliver`, anything else is collected as an error body. Each way out
 * settles the stream once, so the handlers check `isSettled` before they act. Delivering an event
 * may destroy the stream, which is why the reading methods report whether they may go on.
 */
#include "engines/SseAnswerStream.h"

#include "engines/ApiTransfer.h"

#include <QPointer>

SseAnswerStream::SseAnswerStream() = default;

SseAnswerStream::SseAnswerStream(const QNetworkRequest &request, const QByteArray &body,
                                 std::chrono::milliseconds idleTimeout, FailedResponse failedResponse)
    : m_transfer(new ApiTransfer(request, "POST", body, idleTimeout, this))
    , m_failedResponse(std::move(failedResponse))
{
    // All connections are made before `start`, so no signal of the transfer can be missed.
    connect(m_transfer, &ApiTransfer::requestSent, this, &EngineStream::requestSent);
    connect(m_transfer, &ApiTransfer::responseStarted, this, &SseAnswerStream::onResponseStarted);
    connect(m_transfer, &ApiTransfer::readyRead, this, &SseAnswerStream::onReadyRead);
    connect(m_transfer, &ApiTransfer::finished, this, &SseAnswerStream::onFinished);
    connect(m_transfer, &ApiTransfer::failed, this, &SseAnswerStream::onFailed);
    m_transfer->start();
}

SseAnswerStream::~SseAnswerStream()
{
    stopWork();
}

std::unique_ptr<EngineStream> SseAnswerStream::refused(const EngineError &error)
{
    // The default constructor is private, which `std::make_unique` cannot reach. With no transfer,
    // `m_transfer` stays null, so `stopWork` and `isRequestSent` test for it.
    std::unique_ptr<SseAnswerStream> stream(new SseAnswerStream());
    stream->fail(error);
    return stream;
}

bool SseAnswerStream::isRequestSent() const
{
    // A refused or settled stream counts as sent, so nobody keeps waiting for a request that will
    // not go out.
    return !m_transfer || m_transfer->isRequestSent() || isSettled();
}

void SseAnswerStream::stopWork()
{
    if (m_transfer)
        m_transfer->abort();
}

void SseAnswerStream::onResponseStarted()
{
    // Only 200 itself is streamed; a 204 or a 302 that arrives here is read as an error body.
    m_phase = m_transfer->status() == 200 ? Phase::Streaming : Phase::ReadingError;
}

void SseAnswerStream::onReadyRead()
{
    if (isSettled())
        return;
    if (m_phase == Phase::Streaming)
        readEvents(m_transfer->readAll());
    else if (m_phase == Phase::ReadingError)
        readErrorBody();
}

void SseAnswerStream::onFinished()
{
    if (isSettled())
        return;
    if (m_phase == Phase::Streaming) {
        if (!readEvents(m_transfer->readAll()))
            return;
        // The last line may lack a line end and still carry an event. Its delivery can destroy
        // this object, so `alive` is tested before `finish` touches it.
        QPointer<SseAnswerStream> alive(this);
        if (!m_lines.finish([this](QByteArrayView line) { return takeLine(line); }) || !alive)
            return;
        finish();
    } else if (m_phase == Phase::ReadingError) {
        readErrorBody();
        if (!isSettled())
            failWithErrorBody();
    }
}

void SseAnswerStream::onFailed(const QString &text)
{
    if (!isSettled())
        failTransport(text);
}

bool SseAnswerStream::readEvents(QByteArrayView chunk)
{
    QPointer<SseAnswerStream> alive(this);
    if (m_lines.feed(chunk, [this](QByteArrayView line) { return takeLine(line); }))
        return true;
    // `feed` also returns false when a delivery stopped the reading or destroyed the stream, so
    // `alive` must be tested before any member is read.
    if (alive && !isSettled() && m_lines.lineTooLong()) {
        // No event is that long: this is not a reply the stream can read.
        stopWork();
        fail(m_failedResponse(0, ErrorBodyReader()));
    }
    return false;
}

bool SseAnswerStream::takeLine(QByteArrayView line)
{
    const DecodedEvents decoded = m_decoder.decodeLine(line);
    // Events decoded from a line go out before its error, so text that came with the error still
    // reaches the reader. After a false `deliver`, no member may be touched.
    for (const EngineEvent &event : decoded.events)
        if (!deliver(event))
            return false;
    if (decoded.error) {
        stopWork();
        fail(*decoded.error);
        return false;
    }
    return true;
}

void SseAnswerStream::readErrorBody()
{
    // Takes no more than the body still wants. Once full, the stream fails at once instead of
    // waiting for the rest of a long reply.
    while (!m_errorBody.isFull() && m_transfer->bytesAvailable() > 0)
        m_errorBody.add(m_transfer->read(m_errorBody.wanted()));
    if (m_errorBody.isFull())
        failWithErrorBody();
}

void SseAnswerStream::failWithErrorBody()
{
    stopWork();
    fail(m_failedResponse(m_transfer->status(), m_errorBody));
}
