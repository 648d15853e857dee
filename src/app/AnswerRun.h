#pragma once

#include "engines/DirectiveParser.h"
#include "engines/EngineRequest.h"
#include "engines/EngineStream.h"
#include "history/TurnState.h"

#include <QObject>
#include <QPointer>
#include <QUuid>

#include <memory>
#include <optional>
#include <vector>

class AnswerEngine;
class AppModel;

// The answer of one turn, from the first request to the end of the turn: a child
// of the controller, registered in its table of running answers before it starts.
// It reads the engine's stream, takes the markers out of the text, hands every
// event to the controller, and at the end files topics, applies notes, runs the
// animation step when one is due and ends its turn exactly once. Cancelling only
// sets a flag and cancels the current stream; the run ends its turn as stopped
// afterwards, from the event loop. It deletes itself once the turn has ended.
class AnswerRun : public QObject
{
    Q_OBJECT

public:
    struct Setup
    {
        QUuid cardID;
        QUuid turnID;
        EngineRequest request;
        // The reader typed the latest message: note markers are applied.
        bool typed = false;
        // 0 no animation, 1 when the answer asks for one, 2 always.
        int motionKind = 0;
    };

    AnswerRun(AppModel &model, std::unique_ptr<AnswerEngine> engine, Setup setup);
    ~AnswerRun() override;

    // Opens the answer stream. Called once, from the event loop, after the run was registered.
    void start();
    // Sets the cancelled flag and cancels the current stream. Never ends the turn itself.
    void cancel();
    bool isCancelled() const { return m_cancelled; }
    // The turn has been ended (the run is about to go).
    bool hasEnded() const { return m_ended; }
    // The answer's request has been handed to the network, or the run ended before.
    bool hasRequestLeft() const { return m_requestLeft; }

    QUuid cardID() const { return m_setup.cardID; }
    QUuid turnID() const { return m_setup.turnID; }
    // The answer's request (its model, effort and fast flag serve the animation too).
    const EngineRequest &request() const { return m_setup.request; }
    AnswerEngine &engine() { return *m_engine; }

    // Opens another request on the run's engine (the animation step). The run
    // keeps the stream, and cancelling the run cancels it. When the run has been
    // cancelled already the stream is cancelled at once (it ends as cancelled).
    EngineStream *openStream(const EngineRequest &request);

Q_SIGNALS:
    // Once: the answer's request has been handed to the network, or the run ended
    // without one.
    void requestLeft();

private:
    void markRequestLeft();
    void onEvent(const EngineEvent &event);
    void onEnded(EngineStream::End end, const QString &errorText);
    // After the text has settled: the animation when due, then the end of the turn.
    void afterSettle(bool animate);
    void end(TurnState state, const std::optional<QString> &error);

    QPointer<AppModel> m_model;
    std::unique_ptr<AnswerEngine> m_engine;
    Setup m_setup;
    DirectiveParser m_parser;
    // Every stream the run opened; they go before the engine that made them.
    std::vector<std::unique_ptr<EngineStream>> m_streams;
    QPointer<EngineStream> m_current;
    bool m_started = false;
    bool m_cancelled = false;
    bool m_ended = false;
    bool m_requestLeft = false;
};
