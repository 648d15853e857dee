#pragma once

#include "engines/EngineStream.h"

#include <QObject>
#include <QString>
#include <QUuid>

#include <functional>

class AnswerRun;
class AppModel;
struct EngineEvent;

// Draws the animation of a finished answer: a second request on the answer's
// engine asks for one HTML document in a fence tagged motion, streamed into the
// same turn below the answer; then the reply is kept (normalised to a motion
// block) or taken out again. Every failure ends in the turn, never in the caller.
// The step belongs to its answer run: cancelling the run cancels its request.
class AnimationStep : public QObject
{
    Q_OBJECT

public:
    // What becomes of a finished reply.
    struct Verdict
    {
        enum class Kind {
            Keep,    // already a motion block: the answer stays as streamed
            Replace, // the answer becomes the explanation, a blank line and `paragraph`
            Remove,  // no usable document: the answer becomes the explanation alone
        };
        Kind kind = Kind::Remove;
        QString paragraph;
        bool operator==(const Verdict &) const = default;
    };

    // The system prompt of the animation request.
    static QString systemPrompt();
    // Judges the reply (the answer after the explanation, trimmed) by plain substring tests.
    static Verdict judge(const QString &reply);

    // Runs the step for the run's turn; `done` is called exactly once, at its end
    // (at once when there is nothing to draw).
    static void start(AppModel &model, AnswerRun &run, std::function<void()> done);

private:
    AnimationStep(AppModel &model, AnswerRun &run, QString explanation, std::function<void()> done);

    void onEvent(const EngineEvent &event);
    void onEnded(EngineStream::End end);
    // Sets the answer back to the explanation (with an error text when given) and
    // sends the turn to the companions.
    void restoreExplanation(const std::optional<QString> &error);
    void complete();

    AppModel &m_model;
    AnswerRun &m_run;
    QUuid m_cardID;
    QUuid m_turnID;
    QString m_explanation;
    std::function<void()> m_done;
};
