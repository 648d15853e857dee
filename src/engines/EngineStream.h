#pragma once

#include "engines/EngineError.h"
#include "engines/EngineEvent.h"

#include <QObject>
#include <QString>

// The events of one answer, in order, followed by exactly one end. The consumer owns
// the stream; destroying or cancelling it stops the engine's work (and its network
// request). The end is always delivered from the event loop, never from inside
// cancel() or the engine's stream() call, so a consumer may connect after stream()
// returns and may cancel from any slot.
class EngineStream : public QObject
{
    Q_OBJECT

public:
    enum class End {
        Finished,       // the answer is complete
        Failed,         // an EngineError; errorText() is its sentence
        TransportError, // the connection failed; errorText() is the network's own text
        Cancelled,      // the consumer cancelled
    };
    Q_ENUM(End)

    ~EngineStream() override;

    // True once the end has been decided (it may still be on its way to the consumer).
    bool isSettled() const { return m_settled; }
    // True once ended() has been emitted.
    bool hasEnded() const { return m_ended; }
    End end() const { return m_end; }
    // The sentence to show after Failed or TransportError.
    QString errorText() const { return m_errorText; }

    // The engine's request has been handed to the network (always true for an engine
    // that sends nothing); until then requestSent follows.
    virtual bool isRequestSent() const { return true; }

    // Stops the work at once. Unless the end was already decided, the stream ends as
    // Cancelled shortly after, from the event loop. Never emits before it returns.
    void cancel();

Q_SIGNALS:
    // At most once, when isRequestSent turns true.
    void requestSent();
    void received(const EngineEvent &event);
    // Emitted exactly once, after the last event.
    void ended(EngineStream::End end, const QString &errorText);

protected:
    explicit EngineStream(QObject *parent = nullptr);

    // Hands one event to the consumer. Returns false when the engine must stop at once:
    // the end is decided, or the consumer cancelled or destroyed the stream while
    // handling the event (then `this` must not be touched again).
    [[nodiscard]] bool deliver(const EngineEvent &event);

    void finish();
    void fail(const EngineError &error);
    void failTransport(const QString &text);

    // Stops the engine's work (aborts its request); called once, when the consumer cancels.
    virtual void stopWork() = 0;

private:
    void settle(End end, const QString &errorText);

    bool m_settled = false;
    bool m_ended = false;
    End m_end = End::Finished;
    QString m_errorText;
};
