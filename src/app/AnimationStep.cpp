/*
 * Streams a second reply, a drawing, into the turn that already holds the finished explanation,
 * then decides whether that tail stays, is rewrapped or is dropped. start() opens the stream on
 * the answer's run and connects it to onEvent() and onEnded(). Text travels through the model's
 * batched deltas, so both handlers flush before they overwrite the answer; old pieces would
 * otherwise reach the companions after the corrected turn. The explanation saved in the step is
 * both the fallback text and the measure of where the drawing begins.
 */
#include "app/AnimationStep.h"

#include "app/AnswerRun.h"
#include "app/AppModel.h"
#include "app/services/LinkService.h"
#include "engines/EngineEvent.h"
#include "engines/Prompts.h"
#include "platform/TextUnits.h"

#include <QCoreApplication>

namespace {

const QString blankLine = QStringLiteral("\n\n");

} // namespace

// The tag demanded here is the one judge() searches for, so the two must change together.
QString AnimationStep::systemPrompt()
{
    return QStringLiteral(
        "You draw the small animations that accompany explanations in Brindlark, an app that explains whatever the "
        "user highlights on their computer and shows the result in a small card beside it. You are given what they "
        "highlighted and the explanation they have just read. Draw one animation that shows the idea at work: the "
        "thing the words could only describe.\n\nReply with a single fenced code block tagged `motion` that contains "
        "one complete HTML document, and nothing before or after it.\n\nThe card runs the document in a sandboxed "
        "web view with no network, so everything must be inline: no external scripts, fonts, images or fetches. The "
        "stage is a 4:3 landscape box about 360px wide, so build it as a single <svg viewBox=\"0 0 400 300\"> that "
        "fills the width (or a canvas scaled to that box), with text at 13px or larger. Animate with CSS keyframes "
        "or a small requestAnimationFrame script. Let it play the idea through in roughly 6 to 12 seconds and then "
        "loop after a short pause, so that someone glancing over at any moment can follow it. Label the parts in "
        "words, in the language of the explanation, and keep labels clear of each other and inside the stage.\n\nThe "
        "page background is transparent. Use these CSS variables, which follow the computer's light or dark theme: "
        "--fg (text), --muted (secondary text and lines), --surface (panel fill), --accent (highlighter yellow, for "
        "the thing to watch), --accent2 (blue), --good (green), --bad (red).");
}

// The tests run in order and the first match wins: a reply with both a motion and an html fence is
// kept as it is. The motion tag may stand anywhere, so prose around the fence does not cost the
// drawing.
AnimationStep::Verdict AnimationStep::judge(const QString &reply)
{
    if (reply.contains(QStringLiteral("```motion")))
        return {Verdict::Kind::Keep, {}};
    if (reply.contains(QStringLiteral("```html"))) {
        QString fenced = reply;
        // Renames the opening fences; a closing fence has no tag and stays. "```html\n<svg>"
        // becomes "```motion\n<svg>".
        fenced.replace(QStringLiteral("```html"), QStringLiteral("```motion"));
        return {Verdict::Kind::Replace, fenced};
    }
    // A bare document is wrapped only when the reply has no fence at all, because an inner fence
    // would close the new one early.
    if (!reply.contains(QStringLiteral("```"))
        && (reply.contains(QStringLiteral("<svg")) || reply.contains(QStringLiteral("<html"))
            || reply.contains(QStringLiteral("<canvas"))))
        return {Verdict::Kind::Replace, QStringLiteral("```motion\n") + reply + QStringLiteral("\n```")};
    // Plain prose, an empty reply and a fence with another tag, such as ```svg, all end here.
    return {Verdict::Kind::Remove, {}};
}

void AnimationStep::start(AppModel &model, AnswerRun &run, std::function<void()> done)
{
    // `turn` points into this local copy of the card, so the copy has to live as long as the
    // pointer is used.
    const std::optional<Card> card = model.store().card(run.cardID());
    const Turn *turn = nullptr;
    if (card)
        for (const Turn &candidate : card->turns)
            if (candidate.id == run.turnID())
                turn = &candidate;
    // A missing card or turn also gives an empty explanation, so past the next check both are
    // known to exist.
    const QString explanation = turn ? TextUnits::trimWhitespace(turn->answer) : QString();
    if (explanation.isEmpty()) {
        done();
        return;
    }

    EngineRequest request;
    request.system = systemPrompt();
    request.messages = {EngineMessage{QStringLiteral("user"),
                                      Prompts::animationMessage(*card, turn->question, explanation)}};
    // Taken from the answer's own request, so a setting changed in the meantime does not give the
    // drawing another model or effort.
    request.model = run.request().model;
    request.effort = run.request().effort;
    request.fast = run.request().fast;
    request.kind = QStringLiteral("animation");

    // The run is the step's QObject parent and destroys it if the run goes first; otherwise
    // complete() schedules the deletion.
    auto *step = new AnimationStep(model, run, explanation, std::move(done));
    model.applyDelta(EngineEvent::text(blankLine), step->m_cardID, step->m_turnID);
    EngineStream *stream = run.openStream(request);
    // The blank line is already in the answer by now, so it has to be taken out again even though
    // nothing was drawn.
    if (!stream) {
        step->restoreExplanation(std::nullopt);
        step->complete();
        return;
    }
    connect(stream, &EngineStream::received, step, &AnimationStep::onEvent);
    connect(stream, &EngineStream::ended, step, [step](EngineStream::End end, const QString &) { step->onEnded(end); });
}

AnimationStep::AnimationStep(AppModel &model, AnswerRun &run, QString explanation, std::function<void()> done)
    : QObject(&run)
    , m_model(model)
    , m_run(run)
    , m_cardID(run.cardID())
    , m_turnID(run.turnID())
    , m_explanation(std::move(explanation))
    , m_done(std::move(done))
{
}

void AnimationStep::onEvent(const EngineEvent &event)
{
    switch (event.kind) {
    case EngineEvent::Kind::Text:
        m_model.applyDelta(event, m_cardID, m_turnID);
        break;
    // Not passed on to applyDelta(), which resets the turn's answer in the store: only the drawing
    // starts over here, and the explanation must stay. The blank line goes in again for the next
    // attempt.
    case EngineEvent::Kind::Reset:
        m_model.flushDeltas();
        restoreExplanation(std::nullopt);
        m_model.applyDelta(EngineEvent::text(blankLine), m_cardID, m_turnID);
        break;
    case EngineEvent::Kind::Model:
    case EngineEvent::Kind::Thinking:
    case EngineEvent::Kind::Truncated:
        // The turn keeps the answer's model; a cut-short drawing is judged like any other.
        break;
    }
}

void AnimationStep::onEnded(EngineStream::End end)
{
    m_model.flushDeltas();
    // A cancelled run leaves the explanation without an error; any other early end adds the error
    // text to the turn.
    if (end != EngineStream::End::Finished) {
        restoreExplanation(m_run.isCancelled()
                               ? std::nullopt
                               : std::optional(QCoreApplication::translate("Brindlark", "The animation could not be drawn.")));
        complete();
        return;
    }
    // The stream can finish normally although the run was cancelled; the drawing is dropped then
    // too.
    if (m_run.isCancelled()) {
        restoreExplanation(std::nullopt);
        complete();
        return;
    }

    // If the card or turn has gone, the tail below is empty and the verdict is Remove.
    QString answer = m_explanation;
    if (const std::optional<Card> card = m_model.store().card(m_cardID))
        for (const Turn &turn : card->turns)
            if (turn.id == m_turnID)
                answer = turn.answer;
    // Counts the explanation in whole characters and turns that into a string offset. After "Hi."
    // the count is 3, so the tail starts at the blank line, which the trim then removes.
    const qsizetype offset = TextUnits::graphemeOffset(answer, TextUnits::graphemeCount(m_explanation));
    const Verdict verdict = judge(TextUnits::trimWhitespace(answer.mid(offset)));
    switch (verdict.kind) {
    case Verdict::Kind::Keep:
        break;
    case Verdict::Kind::Replace:
        m_model.store().appendParagraph(m_cardID, m_turnID, m_explanation, verdict.paragraph);
        break;
    case Verdict::Kind::Remove:
        restoreExplanation(std::nullopt);
        break;
    }
    complete();
}

void AnimationStep::restoreExplanation(const std::optional<QString> &error)
{
    if (const std::optional<Turn> turn = m_model.store().setAnswer(m_cardID, m_turnID, m_explanation, error))
        m_model.link().broadcast(MacMessage::Turn{m_cardID, *turn});
}

void AnimationStep::complete()
{
    // The caller may end the run (and with it this step) from `done`.
    std::function<void()> done = std::move(m_done);
    // A moved-from std::function may still hold something, so it is cleared explicitly; a second
    // call would then find nothing to run.
    m_done = nullptr;
    // Scheduled before `done` runs, because no member may be touched once `done` has possibly
    // deleted this object.
    deleteLater();
    if (done)
        done();
}

void AppModel::drawAnimation(AnswerRun &run, std::function<void()> done)
{
    AnimationStep::start(*this, run, std::move(done));
}
