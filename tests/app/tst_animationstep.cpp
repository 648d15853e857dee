// The animation step: a second request on the answer's engine draws the idea,
// streamed into the same turn below the answer, then kept, normalised or taken out.
#include "AnswerRig.h"

#include "app/AnimationStep.h"
#include "engines/Prompts.h"

#include <QtTest>

namespace {

using Verdict = AnimationStep::Verdict;

void settle()
{
    AnsweringRig::settle();
}

// Asks about `snippet`, ends its answer (after streaming `first`, unless empty),
// then reruns the card with a pass that asks for an animation outright; the card.
QUuid askThenRerunForDrawing(AnsweringRig &rig, const QString &snippet, const QString &first = {})
{
    const QUuid cardID = rig.ask(snippet);
    if (!first.isEmpty())
        rig.engine.last()->text(first);
    // The first answer has to end before the rerun; afterwards last() no longer means this stream
    // but the one the rerun opened.
    rig.engine.last()->end();
    settle();
    // The rerun's own answer is still open when this returns. The caller supplies it with
    // rig.answer(), and the drawing is requested only after that.
    rig.model->rerun(cardID, BrindMode::Explain, true);
    settle();
    return cardID;
}

} // namespace

// Tests the step at two levels: judge() as a plain function from reply to verdict, and whole runs
// through the model, where the hand-driven engine lets each test decide what the drawing streams
// and how it ends.
class TestAnimationStep : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void judge_data();
    void judge();
    void drawing_data();
    void drawing();
    void theRequest();
    void blankExplanationAsksNothing();
};

// Keep and Remove carry no text; Replace carries the complete text that takes the place of the
// reply, already inside a motion fence.
void TestAnimationStep::judge_data()
{
    QTest::addColumn<QString>("reply");
    QTest::addColumn<Verdict>("verdict");

    using K = Verdict::Kind;
    QTest::newRow("motion fence, a sentence after") << "```motion\n<svg></svg>\n```\nWatch the arrow."
                                                    << Verdict{K::Keep, {}};
    QTest::newRow("html fence") << "```html\n<html></html>\n```" << Verdict{K::Replace, "```motion\n<html></html>\n```"};
    // Without a fence, a document is recognised by its own tags and wrapped whole, attributes and
    // doctype included.
    QTest::newRow("bare svg") << "<svg viewBox=\"0 0 400 300\"></svg>"
                              << Verdict{K::Replace, "```motion\n<svg viewBox=\"0 0 400 300\"></svg>\n```"};
    QTest::newRow("doctype with a canvas") << "<!doctype html>\n<canvas id=c></canvas>"
                                           << Verdict{K::Replace, "```motion\n<!doctype html>\n<canvas id=c></canvas>\n```"};
    QTest::newRow("bare html") << "<html><body></body></html>"
                               << Verdict{K::Replace, "```motion\n<html><body></body></html>\n```"};
    // A fence with another tag, or with none, is refused although the same svg would be accepted
    // bare.
    QTest::newRow("svg fence") << "```svg\n<svg></svg>\n```" << Verdict{K::Remove, {}};
    QTest::newRow("plain fence") << "```\n<svg></svg>\n```" << Verdict{K::Remove, {}};
    QTest::newRow("words only") << "I cannot draw that." << Verdict{K::Remove, {}};
    QTest::newRow("tags are case-sensitive") << "<SVG></SVG>" << Verdict{K::Remove, {}};
}

void TestAnimationStep::judge()
{
    QFETCH(QString, reply);
    QFETCH(Verdict, verdict);
    QCOMPARE(AnimationStep::judge(reply), verdict);
}

// Each row starts from the same finished explanation. The answer column is the text of the whole
// turn afterwards, so a row that expects just the explanation says that the drawing was taken out,
// along with the blank line before it.
void TestAnimationStep::drawing_data()
{
    QTest::addColumn<QStringList>("events"); // text pieces; "<reset>" resets
    QTest::addColumn<QString>("ending");     // "end", "error" or "stop"
    QTest::addColumn<QString>("answer");
    QTest::addColumn<std::optional<QString>>("error");
    QTest::addColumn<QString>("state");

    const QString expl = QStringLiteral("Light becomes sugar.");
    const std::optional<QString> none;
    // The block arrives in two pieces split inside the document, and the sentence after the fence
    // is kept too.
    QTest::newRow("motion block kept as streamed")
        << QStringList{"```motion\n<svg>", "</svg>\n```\nWatch it."} << "end"
        << expl + "\n\n```motion\n<svg></svg>\n```\nWatch it." << none << "done";
    QTest::newRow("html fence becomes motion") << QStringList{"```html\n<html></html>\n```"} << "end"
                                               << expl + "\n\n```motion\n<html></html>\n```" << none << "done";
    // Blanks around the document are trimmed before it is wrapped: "  <svg></svg> \n" ends up as
    // the bare tag between the fences.
    QTest::newRow("bare svg is wrapped") << QStringList{"  <svg></svg> \n"} << "end"
                                         << expl + "\n\n```motion\n<svg></svg>\n```" << none << "done";
    QTest::newRow("no usable document") << QStringList{"```svg\n<svg/>\n```"} << "end" << expl << none << "done";
    // The reset drops "old" but not the explanation, although both are text of the same turn.
    QTest::newRow("a reset keeps only what follows it")
        << QStringList{"```motion\nold", "<reset>", "```motion\nnew\n```"} << "end"
        << expl + "\n\n```motion\nnew\n```" << none << "done";
    // The turn ends as done, not failed, because its explanation is complete. The error is the
    // step's own sentence; the engine's "Overloaded." does not reach the turn.
    QTest::newRow("an engine error") << QStringList{"```motion\n<svg>"} << "error" << expl
                                     << std::optional<QString>(QStringLiteral("The animation could not be drawn."))
                                     << "done";
    // Stopping drops the half-drawn block and leaves no error, but the turn is marked stopped
    // instead of done.
    QTest::newRow("stopped while drawing") << QStringList{"```motion\n<svg>"} << "stop" << expl << none << "stopped";
}

void TestAnimationStep::drawing()
{
    QFETCH(QStringList, events);
    QFETCH(QString, ending);
    QFETCH(QString, answer);
    QFETCH(std::optional<QString>, error);
    QFETCH(QString, state);

    AnsweringRig rig;
    AppFixture &f = rig.f;
    RecordingEngine &engine = rig.engine;
    AppModel &model = *rig.model;

    const QUuid cardID = askThenRerunForDrawing(rig, QStringLiteral("photosynthesis"), QStringLiteral("Light becomes sugar."));
    rig.answer(QStringLiteral("Light becomes sugar.\n"));
    // The three requests are the first question, the rerun and the drawing, which is asked once
    // the rerun's answer has ended.
    QCOMPARE(engine.shared->requests.size(), 3);
    QCOMPARE(engine.shared->requests.last().kind, QStringLiteral("animation"));
    const QUuid turnID = model.store().card(cardID)->turns.last().id;
    // A blank line shows before whatever the drawing streams.
    QCOMPARE(model.store().card(cardID)->turns.last().answer, QStringLiteral("Light becomes sugar.\n\n"));

    for (const QString &event : events) {
        // push() returns false once the stream is cancelled, so this also checks that the step is
        // still listening.
        if (event == QStringLiteral("<reset>"))
            QVERIFY(engine.last()->push(EngineEvent::reset()));
        else
            engine.last()->text(event);
    }
    // The answer's own stream is over by now, yet the turn stays open until the drawing ends.
    QCOMPARE(model.store().card(cardID)->turns.last().state, TurnState(TurnState::Streaming));
    if (ending == QStringLiteral("end"))
        engine.last()->end();
    else if (ending == QStringLiteral("error"))
        engine.last()->error(QStringLiteral("Overloaded."));
    else
        model.stop(cardID);
    settle();

    const Turn turn = model.store().card(cardID)->turns.last();
    // The drawing extends the answer's turn; a new id here would mean that it had opened another
    // one.
    QCOMPARE(turn.id, turnID);
    QCOMPARE(turn.answer, answer);
    QCOMPARE(turn.error, error);
    QCOMPARE(turn.state.rawValue(), state);
    // The companions end with the same turn as the store.
    const QList<MacMessage::Turn> turns = f.link.broadcastsOf<MacMessage::Turn>();
    QCOMPARE(turns.last().turn, turn);
}

// Uses a follow-up instead of a rerun, so that there is a question to pass on to the drawing.
void TestAnimationStep::theRequest()
{
    AnsweringRig rig;
    RecordingEngine &engine = rig.engine;
    AppModel &model = *rig.model;

    const QUuid cardID = rig.ask(QStringLiteral("osmosis"));
    engine.last()->end();
    settle();
    model.continueCard(cardID, QStringLiteral("and in cells?"), BrindMode::Explain, true, true);
    settle();
    // Padded on purpose: the message expected below holds the explanation trimmed.
    rig.answer(QStringLiteral("  Water follows salt.  "));

    QCOMPARE(engine.shared->requests.size(), 3);
    // Index 0 is the opening question, 1 the follow-up and 2 the drawing. These are references
    // into the shared list, so no further request may be made while they are in use, as an append
    // can move the elements.
    const EngineRequest &answer = engine.shared->requests[1];
    const EngineRequest &drawing = engine.shared->requests[2];
    QCOMPARE(drawing.system, AnimationStep::systemPrompt());
    QVERIFY(drawing.system.startsWith(QStringLiteral("You draw the small animations")));
    QVERIFY(drawing.system.endsWith(QStringLiteral("--good (green), --bad (red).")));
    QCOMPARE(drawing.messages.size(), 1);
    QCOMPARE(drawing.messages.first().role, QStringLiteral("user"));
    // Built with the same prompt function, so this pins which card, question and explanation are
    // passed, not the wording.
    QCOMPARE(drawing.messages.first().text,
             Prompts::animationMessage(*model.store().card(cardID), QStringLiteral("and in cells?"),
                                       QStringLiteral("Water follows salt.")));
    // The drawing runs with the settings of the answer it illustrates.
    QCOMPARE(drawing.model, answer.model);
    QCOMPARE(drawing.effort, answer.effort);
    QCOMPARE(drawing.fast, answer.fast);
    QCOMPARE(drawing.kind, QStringLiteral("animation"));
}

// An answer of nothing but whitespace leaves nothing to illustrate, so the turn ends without a
// drawing.
void TestAnimationStep::blankExplanationAsksNothing()
{
    AnsweringRig rig;
    RecordingEngine &engine = rig.engine;
    AppModel &model = *rig.model;

    const QUuid cardID = askThenRerunForDrawing(rig, QStringLiteral("osmosis"));
    rig.answer(QStringLiteral(" \n \t"));

    // Just the first question and the rerun; a drawing would be the third.
    QCOMPARE(engine.shared->requests.size(), 2);
    QCOMPARE(model.store().card(cardID)->turns.last().state, TurnState(TurnState::Done));
}

// Runs with a QCoreApplication, which gives the tests an event loop without needing a display.
QTEST_GUILESS_MAIN(TestAnimationStep)
#include "tst_animationstep.moc"
