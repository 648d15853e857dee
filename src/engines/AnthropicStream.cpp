/*
 * Carries one request to its ending, driven by the signals of ApiTransfer. The status picks the
 * phase, and the phase decides whether arriving bytes pass through m_lines and m_decoder to
 * deliver(), or collect in m_errorBody. Delivering an event may end or destroy the stream, so
 * readEvents() and takeLine() report whether reading may go on. Failures detected here stop the
 * transfer first and announce the error afterwards.
 */
#include "engines/AnthropicStream.h"

#include "engines/ApiTransfer.h"

#include <QPointer>

AnthropicStream::AnthropicStream() = default;

AnthropicStream::AnthropicStream(const QNetworkRequest &request, const QByteArray &body,
                                 std::chrono::milliseconds idleTimeout)
    : m_transfer(new ApiTransfer(request, "POST", body, idleTimeout, this))
{
    connect(m_transfer, &ApiTransfer::responseStarted, this, &AnthropicStream::onResponseStarted);
    connect(m_transfer, &ApiTransfer::readyRead, this, &AnthropicStream::onReadyRead);
    connect(m_transfer, &ApiTransfer::finished, this, &AnthropicStream::onFinished);
    connect(m_transfer, &ApiTransfer::failed, this, &AnthropicStream::onFailed);
    m_transfer->start();
}

AnthropicStream::~AnthropicStream()
{
    stopWork();
}

std::unique_ptr<EngineStream> AnthropicStream::refused(const EngineError &error)
{
    std::unique_ptr<AnthropicStream> stream(new AnthropicStream());
    stream->fail(error);
    return stream;
}

QString AnthropicStream::noResponseText()
{
    return QCoreApplication::translate("EngineError", "No response from the Claude API.");
}

void AnthropicStream::stopWork()
{
    // A stream made by refused() has no transfer, so the pointer is null there.
    if (m_transfer)
        m_transfer->abort();
}

void AnthropicStream::onResponseStarted()
{
    const int status = m_transfer->status();
    if (status == 0) {
        stopWork();
        fail(EngineError{noResponseText()});
    } else if (status == 200) {
        m_phase = Phase::Streaming;
    } else {
        m_phase = Phase::ReadingError;
    }
}

void AnthropicStream::onReadyRead()
{
    if (isSettled())
        return;
    if (m_phase == Phase::Streaming)
        readEvents(m_transfer->readAll());
    else if (m_phase == Phase::ReadingError)
        readErrorBody();
}

// Bytes can still be unread when the transfer ends, so both phases read once more before settling.
// An error body that stays below the cap is complete only at this point.
void AnthropicStream::onFinished()
{
    if (isSettled())
        return;
    if (m_phase == Phase::Streaming) {
        if (!readEvents(m_transfer->readAll()))
            return;
        QPointer<AnthropicStream> alive(this);
        if (!m_lines.finish([this](QByteArrayView line) { return takeLine(line); }) || !alive)
            return;
        finish();
    } else if (m_phase == Phase::ReadingError) {
        readErrorBody();
        if (!isSettled())
            failWithErrorBody();
    }
}

void AnthropicStream::onFailed(const QString &text)
{
    if (!isSettled())
        failTransport(text);
}

bool AnthropicStream::readEvents(QByteArrayView chunk)
{
    // Delivering a line can destroy this object, so the guard is tested after feed() has returned.
    QPointer<AnthropicStream> alive(this);
    return m_lines.feed(chunk, [this](QByteArrayView line) { return takeLine(line); }) && alive;
}

// Events decoded from the same line as an error go out before it, so text already received is not
// lost.
bool AnthropicStream::takeLine(QByteArrayView line)
{
    const DecodedEvents decoded = m_decoder.decodeLine(line);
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

// Asks for no more than wanted() at a time. Once the body is full the stream fails at once,
// without waiting for the rest of a long response.
void AnthropicStream::readErrorBody()
{
    while (!m_errorBody.isFull() && m_transfer->bytesAvailable() > 0)
        m_errorBody.add(m_transfer->read(m_errorBody.wanted()));
    if (m_errorBody.isFull())
        failWithErrorBody();
}

void AnthropicStream::failWithErrorBody()
{
    const int status = m_transfer->status();
    const ErrorBodyReader::ServiceError error = m_errorBody.serviceError();
    stopWork();
    fail(EngineError{EngineError::anthropicMessage(error.type, status, error.message)});
}
