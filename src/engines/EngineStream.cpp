#include "engines/EngineStream.h"

#include <QPointer>

EngineStream::EngineStream(QObject *parent)
    : QObject(parent)
{
}

EngineStream::~EngineStream() = default;

void EngineStream::cancel()
{
    if (m_settled)
        return;
    settle(End::Cancelled, {});
    stopWork();
}

bool EngineStream::deliver(const EngineEvent &event)
{
    if (m_settled)
        return false;
    QPointer<EngineStream> alive(this);
    Q_EMIT received(event);
    return alive && !m_settled;
}

void EngineStream::finish()
{
    settle(End::Finished, {});
}

void EngineStream::fail(const EngineError &error)
{
    settle(End::Failed, error.message);
}

void EngineStream::failTransport(const QString &text)
{
    settle(End::TransportError, text);
}

void EngineStream::settle(End end, const QString &errorText)
{
    if (m_settled)
        return;
    m_settled = true;
    m_end = end;
    m_errorText = errorText;
    // Queued, so the end never reaches the consumer from inside one of its own calls;
    // dropped with the stream when the consumer destroys it first.
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_ended = true;
            Q_EMIT ended(m_end, m_errorText);
        },
        Qt::QueuedConnection);
}
