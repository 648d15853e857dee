#include "app/AnswerRun.h"

#include "app/AppModel.h"
#include "engines/AnswerEngine.h"

AnswerRun::AnswerRun(AppModel &model, std::unique_ptr<AnswerEngine> engine, Setup setup)
    : QObject(&model)
    , m_model(&model)
    , m_engine(std::move(engine))
    , m_setup(std::move(setup))
{
}

AnswerRun::~AnswerRun()
{
    // Destroying a stream cancels its request; the streams go before their engine.
    m_streams.clear();
}

void AnswerRun::start()
{
    if (m_started || m_ended)
        return;
    m_started = true;
    // Stopped before it began: nothing was asked, nothing streamed.
    if (m_cancelled) {
        end(TurnState::Stopped, std::nullopt);
        return;
    }
    EngineStream *stream = openStream(m_setup.request);
    if (!stream) {
        end(TurnState::Stopped, std::nullopt);
        return;
    }
    connect(stream, &EngineStream::received, this, &AnswerRun::onEvent);
    connect(stream, &EngineStream::ended, this, &AnswerRun::onEnded);
    if (stream->isRequestSent())
        markRequestLeft();
    else
        connect(stream, &EngineStream::requestSent, this, &AnswerRun::markRequestLeft);
}

void AnswerRun::markRequestLeft()
{
    if (m_requestLeft)
        return;
    m_requestLeft = true;
    Q_EMIT requestLeft();
}

void AnswerRun::cancel()
{
    if (m_ended)
        return;
    m_cancelled = true;
    // The stream ends as cancelled from the event loop; the turn ends then.
    if (m_current)
        m_current->cancel();
}

EngineStream *AnswerRun::openStream(const EngineRequest &request)
{
    std::unique_ptr<EngineStream> stream = m_engine->stream(request);
    if (!stream)
        return nullptr;
    EngineStream *opened = stream.get();
    m_streams.push_back(std::move(stream));
    m_current = opened;
    if (m_cancelled)
        opened->cancel();
    return opened;
}

void AnswerRun::onEvent(const EngineEvent &event)
{
    if (!m_model || m_ended)
        return;
    AppModel &model = *m_model;
    switch (event.kind) {
    case EngineEvent::Kind::Text: {
        // Markers never reach the reader; a possible marker start waits in the parser.
        const QString visible = m_parser.consume(event.value);
        if (!visible.isEmpty())
            model.applyDelta(EngineEvent::text(visible), m_setup.cardID, m_setup.turnID);
        return;
    }
    case EngineEvent::Kind::Reset:
        // The held-back tail belonged to the discarded text.
        m_parser.discardPending();
        model.applyDelta(event, m_setup.cardID, m_setup.turnID);
        return;
    case EngineEvent::Kind::Model:
    case EngineEvent::Kind::Thinking:
    case EngineEvent::Kind::Truncated:
        model.applyDelta(event, m_setup.cardID, m_setup.turnID);
        return;
    }
}

void AnswerRun::onEnded(EngineStream::End endReason, const QString &errorText)
{
    if (!m_model || m_ended)
        return;
    AppModel &model = *m_model;
    switch (endReason) {
    case EngineStream::End::Finished: {
        // A marker start that never completed is ordinary text after all.
        if (!m_parser.pending.isEmpty()) {
            const QString held = std::exchange(m_parser.pending, QString());
            model.applyDelta(EngineEvent::text(held), m_setup.cardID, m_setup.turnID);
        }
        model.settleAnswer(m_setup.cardID, m_setup.turnID, m_parser.topics);
        if (m_setup.typed)
            model.updateStandingNotes(m_parser.remember, m_parser.forget);
        const bool animate =
            !m_cancelled && (m_setup.motionKind == 2 || (m_setup.motionKind == 1 && m_parser.animate));
        afterSettle(animate);
        return;
    }
    case EngineStream::End::Failed:
    case EngineStream::End::TransportError:
        // What the parser collected is dropped with the failed answer.
        if (!m_cancelled) {
            end(TurnState::Failed, errorText);
            return;
        }
        end(TurnState::Stopped, std::nullopt);
        return;
    case EngineStream::End::Cancelled:
        end(TurnState::Stopped, std::nullopt);
        return;
    }
}

void AnswerRun::afterSettle(bool animate)
{
    if (!animate) {
        end(m_cancelled ? TurnState::Stopped : TurnState::Done, std::nullopt);
        return;
    }
    // The turn stays registered while the animation is drawn, so stopping the
    // card stops that request too.
    QPointer<AnswerRun> self(this);
    m_model->drawAnimation(*this, [self] {
        if (self)
            self->end(self->m_cancelled ? TurnState::Stopped : TurnState::Done, std::nullopt);
    });
}

void AnswerRun::end(TurnState state, const std::optional<QString> &error)
{
    if (m_ended)
        return;
    m_ended = true;
    m_current = nullptr;
    if (m_model)
        m_model->finishTurn(m_setup.cardID, m_setup.turnID, state, error);
    markRequestLeft();
    deleteLater();
}
