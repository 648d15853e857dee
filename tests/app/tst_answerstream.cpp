// Streaming an answer into its turn: the marker filter, the companions' deltas
// in 40 ms batches, how a turn ends (done, failed, stopped), and the limit of
// three answers running at once.
#include "AnswerRig.h"
#include "LogCapture.h"

#include <QtTest>

using S = ScriptedEngine;

namespace {

// Expected in two places: as the error of a turn that still ends done, and in brackets in the
// finish log line.
const QString cutShort = QStringLiteral("The answer was cut short at the length limit.");

} // namespace

// Each test queues scripts for the engine's streams, asks a question and then moves the stream on
// by hand. settle() lets pending work run, timers.advance() passes a script's pause() and the
// batching window, and book->resume() lets a script go past hold(). After each of these the test
// compares the stored turn with what was broadcast to the companions, so the order of these calls
// is part of what is tested.
class TestAnswerStream : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void endings_data();
    void endings();
    void cardMessageBeforeFinishedTurn();
    void deltasAreBatched();
    void resetDropsUnsentText();
    void failureSoonAfterTextSendsNoDelta();
    void cancelEndsTheTurnLater();
    void cancelBeforeTheStart();
    void finishLogLine();
    void animationStep_data();
    void animationStep();
    void runLimit();
    void quickStartsCancelTheSameOldest();
    void failedRunFreesItsPlace();
    void controllerGoneWhileStreaming();
};

void TestAnswerStream::endings_data()
{
    QTest::addColumn<QList<S::Step>>("script");
    QTest::addColumn<QString>("cancel"); // "no", or "before end": cancelled after the stream settled
    QTest::addColumn<QString>("state");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("error");
    QTest::addColumn<QStringList>("topics");

    const QStringList none;
    // A normal end trims the answer: the two newlines after "world." are gone from the stored
    // text.
    QTest::newRow("plain") << S::Script{S::text(QStringLiteral("Hello ")), S::text(QStringLiteral("world.\n\n")),
                                       S::finish()}
                           << "no" << "done" << "Hello world." << QString() << none;
    // No single piece holds a recognisable marker start, so the filter has to carry "[" and then
    // "[[top" over to the next piece. Topics are split at the semicolon and lose the spaces around
    // them.
    QTest::newRow("marker split across pieces")
        << S::Script{S::text(QStringLiteral("A closure.\n[")), S::text(QStringLiteral("[top")),
                     S::text(QStringLiteral("ics: closures; scope]]")), S::finish()}
        << "no" << "done" << "A closure." << QString() << QStringList{QStringLiteral("closures"), QStringLiteral("scope")};
    // Text that merely begins like a marker is held back while it might still become one. At the
    // end it has to be released, or the reader would lose real words.
    QTest::newRow("unfinished marker shown at the end")
        << S::Script{S::text(QStringLiteral("Done here. [[top")), S::finish()} << "no" << "done" << "Done here. [[top"
        << QString() << none;
    // Two markers on lines of their own leave only newlines behind them, and the trim at the end
    // removes those too.
    QTest::newRow("note markers never shown")
        << S::Script{S::text(QStringLiteral("Watch.\n[[forget: 1]]\n[[remember: short answers]]\n")), S::finish()}
        << "no" << "done" << "Watch." << QString() << none;
    // A failed turn keeps the text it already had but files no topics, though the marker was
    // complete. The space before the marker goes with it, hence "I" and not "I ".
    QTest::newRow("refusal") << S::Script{S::text(QStringLiteral("I [[topics: x]]")),
                                          S::fail(QStringLiteral("The model declined to answer this."))}
                             << "no" << "failed" << "I" << "The model declined to answer this." << none;
    // A failure before any text: the answer stays empty and the transport's own message becomes
    // the turn's error.
    QTest::newRow("network failure") << S::Script{S::transport(QStringLiteral("Connection refused"))} << "no"
                                     << "failed" << "" << "Connection refused" << none;
    // Truncation does not end the stream. Text after the event is still added, and the turn ends
    // done while carrying the notice as its error.
    QTest::newRow("truncated") << S::Script{S::text(QStringLiteral("Long")), S::event(EngineEvent::truncated()),
                                            S::text(QStringLiteral(" text")), S::finish()}
                               << "no" << "done" << "Long text" << cutShort << none;
    // The cancel arrives when the stream is already on its way to a normal end, so the answer is
    // still trimmed and its topics are filed. Only the state differs from a done turn.
    QTest::newRow("cancel, then a normal end")
        << S::Script{S::text(QStringLiteral("Partial.  \n")), S::text(QStringLiteral("[[topics: kept]]")), S::hold(),
                     S::finish()}
        << "before end" << "stopped" << "Partial." << QString() << QStringList{QStringLiteral("kept")};
    // The counterpart of the row above: with an error as the end, the answer stays untrimmed and
    // the topics are dropped. The error text is swallowed too, because a turn the user stopped
    // must not look failed.
    QTest::newRow("cancel, then an error")
        << S::Script{S::text(QStringLiteral("Partial.  \n")), S::text(QStringLiteral("[[topics: dropped]]")),
                     S::hold(), S::fail(QStringLiteral("Overloaded."))}
        << "before end" << "stopped" << "Partial.  \n" << QString() << none;
    // Events without text leave no trace in the answer.
    QTest::newRow("thinking and model") << S::Script{S::event(EngineEvent::thinking()),
                                                     S::event(EngineEvent::model(QStringLiteral("claude-x"))),
                                                     S::text(QStringLiteral("Hi")), S::finish()}
                                        << "no" << "done" << "Hi" << QString() << none;
}

void TestAnswerStream::endings()
{
    QFETCH(QList<S::Step>, script);
    QFETCH(QString, cancel);
    QFETCH(QString, state);
    QFETCH(QString, answer);
    QFETCH(QString, error);
    QFETCH(QStringList, topics);

    AnswerRig rig;
    rig.book->scripts << script;
    const QUuid card = rig.ask();
    // The turn exists as soon as ask() returns, before its stream has started, so its id can be
    // taken here.
    const QUuid turnID = rig.lastTurn(card).id;
    AnswerRig::settle();
    if (cancel == QLatin1String("before end")) {
        // resume is set once the script has reached hold(). Without this check, a script that
        // never got there would mean calling an empty function.
        QVERIFY(rig.book->resume);
        rig.book->resume(); // the stream settles; its end is on its way
        QVERIFY(rig.model->cancelAnswer(turnID));
        // A successful cancel only asks for the end. The state changes when pending work runs, in
        // the settle() below.
        QCOMPARE(rig.lastTurn(card).state, TurnState::Streaming);
        AnswerRig::settle();
    }

    const Turn turn = rig.lastTurn(card);
    QCOMPARE(turn.state.rawValue(), state);
    QCOMPARE(turn.answer, answer);
    // value_or treats a missing error and an empty one alike, so rows with an empty QString accept
    // both.
    QCOMPARE(turn.error.value_or(QString()), error);
    QVERIFY(turn.finishedAt);
    QCOMPARE(rig.model->store().card(card)->topics.value_or(QStringList()), topics);
    QVERIFY(!rig.model->isAnswering(turnID));
    // No marker ever reaches a companion.
    for (const QString &delta : rig.deltas())
        QVERIFY2(!delta.contains(QStringLiteral("[[topics")) && !delta.contains(QStringLiteral("[[animate")),
                 qPrintable(delta));
    // The companions' last word on the turn is the finished turn.
    const MacMessage::Turn last = rig.f.link.broadcastsOf<MacMessage::Turn>().last();
    // The whole turn is compared, not just its text, since the final message is what corrects
    // anything the deltas left different.
    QCOMPARE(last.turn, turn);
    // Nothing may follow the finished turn; a late delta would add text to an answer that is
    // already complete.
    QCOMPARE(rig.f.link.broadcasts.last().caseName(), QStringLiteral("turn"));
}

void TestAnswerStream::cardMessageBeforeFinishedTurn()
{
    AnswerRig rig;
    rig.book->scripts << S::Script{S::text(QStringLiteral("Text.\n[[topics: one; two]]")), S::finish()};
    // The timers are never advanced here, so the delta expected below shows that a normal end
    // sends waiting text at once instead of leaving it for the window.
    const QUuid card = rig.ask();
    AnswerRig::settle();
    // New card, the streamed text, the filed card, the finished turn.
    QCOMPARE(rig.messageKinds(), (QStringList{QStringLiteral("card"), QStringLiteral("delta"), QStringLiteral("card"),
                                              QStringLiteral("turn")}));
    const QList<MacMessage::Card> cards = rig.f.link.broadcastsOf<MacMessage::Card>();
    QCOMPARE(cards.last().card.topics, (QStringList{QStringLiteral("one"), QStringLiteral("two")}));
    // The delta still has the newline that the trim removes from the stored answer. The finished
    // turn then brings the companions the trimmed text.
    QCOMPARE(rig.deltas(), QStringList{QStringLiteral("Text.\n")});
    QCOMPARE(rig.lastTurn(card).answer, QStringLiteral("Text."));
}

void TestAnswerStream::deltasAreBatched()
{
    AnswerRig rig;
    // Timeline on the test's clock: "abc" arrives at 0 ms and is due at 40, "d" arrives at 100 and
    // is due at 140.
    rig.book->scripts << S::Script{S::text(QStringLiteral("a")), S::text(QStringLiteral("b")),
                                   S::text(QStringLiteral("c")), S::pause(100), S::text(QStringLiteral("d")),
                                   S::hold(), S::finish()};
    const QUuid card = rig.ask();
    AnswerRig::settle();
    // The store has every piece at once; the companions wait for the window.
    QCOMPARE(rig.lastTurn(card).answer, QStringLiteral("abc"));
    QCOMPARE(rig.lastTurn(card).state, TurnState::Streaming);
    QVERIFY(rig.deltas().isEmpty());
    rig.f.timers.advance(39);
    QVERIFY(rig.deltas().isEmpty());
    rig.f.timers.advance(1);
    QCOMPARE(rig.deltas(), QStringList{QStringLiteral("abc")});
    // 100 ms after the first pieces, one more opens a new window.
    rig.f.timers.advance(60);
    // The clock is now at 100 ms. A window runs from the first unsent piece, not on a fixed beat:
    // with ticks every 40 ms, "d" would already go out at 120.
    QCOMPARE(rig.lastTurn(card).answer, QStringLiteral("abcd"));
    QCOMPARE(rig.deltas().size(), 1);
    rig.f.timers.advance(40);
    QCOMPARE(rig.deltas(), (QStringList{QStringLiteral("abc"), QStringLiteral("d")}));
    const MacMessage::Delta delta = rig.f.link.broadcastsOf<MacMessage::Delta>().last();
    QCOMPARE(delta.cardID, card);
    QCOMPARE(delta.turnID, rig.lastTurn(card).id);
    rig.book->resume();
    AnswerRig::settle();
    QCOMPARE(rig.lastTurn(card).state, TurnState::Done);
}

void TestAnswerStream::resetDropsUnsentText()
{
    AnswerRig rig;
    // Everything up to the end runs in one settle(), so the first try is still unsent when the
    // reset comes. If the held-back part survived it, the answer would read "[[topsecond".
    rig.book->scripts << S::Script{S::text(QStringLiteral("first try [[top")), S::event(EngineEvent::reset()),
                                   S::text(QStringLiteral("second")), S::finish()};
    const QUuid card = rig.ask();
    AnswerRig::settle();
    const Turn turn = rig.lastTurn(card);
    // The held-back marker start belonged to the discarded text.
    QCOMPARE(turn.answer, QStringLiteral("second"));
    QCOMPARE(rig.deltas(), QStringList{QStringLiteral("second")});
    // The emptied turn went out at the reset, waiting again.
    const QList<MacMessage::Turn> turns = rig.f.link.broadcastsOf<MacMessage::Turn>();
    // Exactly two turn messages: the reset's and the final one.
    QCOMPARE(turns.size(), 2);
    QCOMPARE(turns[0].turn.answer, QString());
    QCOMPARE(turns[0].turn.state, TurnState::Waiting);
    QCOMPARE(turns[1].turn.state, TurnState::Done);
}

void TestAnswerStream::failureSoonAfterTextSendsNoDelta()
{
    AnswerRig rig;
    // The failure comes at 10 ms, inside the 40 ms window that the text opened.
    rig.book->scripts << S::Script{S::text(QStringLiteral("some text")), S::pause(10),
                                   S::fail(QStringLiteral("Overloaded."))};
    const QUuid card = rig.ask();
    AnswerRig::settle();
    rig.f.timers.advance(10);
    AnswerRig::settle();
    // Goes well past the moment the batch was due, to show that its timer was dropped and not
    // merely late. Unlike a normal end, a failure does not flush; the finished turn carries the
    // text instead.
    rig.f.timers.advance(100);
    QVERIFY(rig.deltas().isEmpty());
    const MacMessage::Turn finished = rig.f.link.broadcastsOf<MacMessage::Turn>().last();
    QCOMPARE(finished.turn.answer, QStringLiteral("some text"));
    QCOMPARE(finished.turn.state, TurnState::Failed);
    QCOMPARE(rig.lastTurn(card).error, QStringLiteral("Overloaded."));
}

void TestAnswerStream::cancelEndsTheTurnLater()
{
    AnswerRig rig;
    // The marker takes the spaces on both sides with it, which is why the expected answer runs
    // together as "partialmore". resume() is never called, so the cancel alone has to end the
    // turn.
    rig.book->scripts << S::Script{S::text(QStringLiteral("partial [[topics: x]] more  ")), S::hold(), S::finish()};
    const QUuid card = rig.ask();
    const QUuid turnID = rig.lastTurn(card).id;
    AnswerRig::settle();
    QVERIFY(rig.model->cancelAnswer(turnID));
    // Nothing ends inside the cancelling call.
    QCOMPARE(rig.lastTurn(card).state, TurnState::Streaming);
    QVERIFY(rig.model->isAnswering(turnID));
    // The engine's stream is cancelled inside the call, although the turn itself ends later.
    QCOMPARE(rig.book->cancels, 1);
    AnswerRig::settle();
    const Turn turn = rig.lastTurn(card);
    QCOMPARE(turn.state, TurnState::Stopped);
    QVERIFY(!turn.error);
    QCOMPARE(turn.answer, QStringLiteral("partialmore  ")); // untrimmed: no settling step
    QVERIFY(!rig.model->store().card(card)->topics);
    QVERIFY(!rig.model->isAnswering(turnID));
    // Cancelling a turn that has ended is refused and changes nothing.
    QVERIFY(!rig.model->cancelAnswer(turnID));
}

void TestAnswerStream::cancelBeforeTheStart()
{
    AnswerRig rig;
    rig.book->scripts << S::Script{S::text(QStringLiteral("never")), S::finish()};
    const QUuid card = rig.ask();
    const QUuid turnID = rig.lastTurn(card).id;
    // The start is still pending at this point. The cancel is accepted anyway, and the turn goes
    // from waiting to stopped without a stream ever being opened.
    QVERIFY(rig.model->cancelAnswer(turnID));
    QCOMPARE(rig.lastTurn(card).state, TurnState::Waiting);
    AnswerRig::settle();
    QCOMPARE(rig.lastTurn(card).state, TurnState::Stopped);
    QCOMPARE(rig.book->streams, 0);
}

void TestAnswerStream::finishLogLine()
{
    AnswerRig rig;
    // The pauses add up to 1500 + 800 = 2300 ms, logged as 2.3s. "Long ü text" counts as 11
    // characters, where its UTF-8 bytes would be 12.
    rig.book->scripts << S::Script{S::pause(1500), S::text(QStringLiteral("Long ")), S::event(EngineEvent::truncated()),
                                   S::text(QStringLiteral("ü text")), S::pause(800), S::finish()};
    rig.book->scripts << S::Script{S::fail(QStringLiteral("No credit left."))};
    LogCapture log;
    rig.ask();
    AnswerRig::settle();
    rig.f.timers.advance(1500);
    AnswerRig::settle();
    rig.f.timers.advance(800);
    AnswerRig::settle();
    rig.ask();
    AnswerRig::settle();
    QVERIFY(log.texts().contains(QStringLiteral("first words after 1.5s")));
    QVERIFY(log.texts().contains(QStringLiteral("answer done after 2.3s, 11 characters (%1)").arg(cutShort)));
    QVERIFY(log.texts().contains(QStringLiteral("answer failed after 0.0s, 0 characters (No credit left.)")));
}

// In these rows an animation is drawn when the turn is not cancelled and is either forced, or both
// offered by the motion setting and asked for by the marker.
void TestAnswerStream::animationStep_data()
{
    QTest::addColumn<bool>("motion");
    QTest::addColumn<bool>("animate"); // forced by the caller
    QTest::addColumn<bool>("marker");
    QTest::addColumn<bool>("cancelled");
    QTest::addColumn<bool>("drawn");
    QTest::newRow("offered, not asked for") << true << false << false << false << false;
    QTest::newRow("offered and asked for") << true << false << true << false << true;
    QTest::newRow("marker without motion") << false << false << true << false << false;
    QTest::newRow("forced without a marker") << false << true << false << false << true;
    QTest::newRow("forced, but stopped") << false << true << false << true << false;
}

void TestAnswerStream::animationStep()
{
    QFETCH(bool, motion);
    QFETCH(bool, animate);
    QFETCH(bool, marker);
    QFETCH(bool, cancelled);
    QFETCH(bool, drawn);

    AnswerRig rig(QStringLiteral("motion=%1\n").arg(motion ? "true" : "false"));
    const QString answer = QStringLiteral("A request travels.") + (marker ? QStringLiteral("\n[[animate]]") : QString());
    // The hold keeps the answer open, so that a cancel can come before the animation step begins.
    rig.book->scripts << S::Script{S::text(answer), S::hold(), S::finish()};
    // Played by the second stream, the animation request; its fenced block ends up in the answer.
    rig.book->scripts << S::Script{S::text(QStringLiteral("```motion\n<svg></svg>\n```")), S::finish()};
    const QUuid card = rig.ask(QStringLiteral("routing"));
    AnswerRig::settle();
    if (animate) {
        // The first answer ends; a new pass then forces the animation.
        rig.book->resume();
        AnswerRig::settle();
        // Its streams play the scripts from the first again.
        rig.book->requests.clear();
        // Scripts are picked by the number of streams so far. Without this, the new pass would
        // start with the animation's script instead of the answer's.
        rig.book->streams = 0;
        rig.model->continueCard(card, std::nullopt, BrindMode::Explain, false, true);
        AnswerRig::settle();
    }
    // Read only now, because a forced pass has added a newer turn to the card.
    const QUuid turnID = rig.lastTurn(card).id;
    // As in endings(), the stream's end is already on its way when the cancel comes. The answer is
    // complete by then, and the cancel must still keep the animation from being requested.
    rig.book->resume();
    if (cancelled)
        rig.model->cancelAnswer(turnID);
    AnswerRig::settle();

    QStringList kinds;
    for (const EngineRequest &request : std::as_const(rig.book->requests))
        kinds << request.kind;
    QCOMPARE(kinds.contains(QStringLiteral("animation")), drawn);
    const Turn turn = rig.lastTurn(card);
    QCOMPARE(turn.state, cancelled ? TurnState::Stopped : TurnState::Done);
    QCOMPARE(turn.answer.contains(QStringLiteral("```motion")), drawn);
    // The marker is removed even when motion is off and nothing is drawn for it.
    QVERIFY(!turn.answer.contains(QStringLiteral("[[animate")));
}

void TestAnswerStream::runLimit()
{
    AnswerRig rig;
    rig.book->scripts << S::Script{S::text(QStringLiteral("x")), S::hold(), S::finish()};
    QList<QUuid> cards;
    QList<QUuid> turns;
    for (int i = 0; i < 3; ++i) {
        cards << rig.ask(QStringLiteral("selection %1").arg(i));
        turns << rig.lastTurn(cards.last()).id;
        AnswerRig::settle();
    }
    QCOMPARE(rig.book->cancels, 0);
    // The order runs from oldest to newest, which decides who is cancelled next.
    QCOMPARE(rig.model->runOrder(), turns);

    // A fourth cancels the oldest, which ends itself as stopped.
    cards << rig.ask(QStringLiteral("selection 3"));
    turns << rig.lastTurn(cards.last()).id;
    // The new start cancels the oldest at once but does not wait for it to end, so four can
    // overlap briefly.
    QCOMPARE(rig.book->cancels, 1);
    QCOMPARE(rig.lastTurn(cards[0]).state, TurnState::Streaming);
    AnswerRig::settle();
    QCOMPARE(rig.lastTurn(cards[0]).state, TurnState::Stopped);
    for (int i = 1; i < 4; ++i)
        QCOMPARE(rig.lastTurn(cards[i]).state, TurnState::Streaming);
    // The ended one leaves the order at the next start.
    QCOMPARE(rig.model->runOrder(), turns);
    // Unlike the order, this list leaves out a turn as soon as it has ended.
    QCOMPARE(rig.model->answeringTurns(), turns.mid(1));
}

void TestAnswerStream::quickStartsCancelTheSameOldest()
{
    AnswerRig rig;
    rig.book->scripts << S::Script{S::hold(), S::finish()};
    QList<QUuid> cards;
    for (int i = 0; i < 3; ++i)
        cards << rig.ask(QStringLiteral("selection %1").arg(i));
    AnswerRig::settle();
    // Two starts before the cancelled oldest has ended: both cancel it, no other.
    cards << rig.ask(QStringLiteral("selection 3"));
    cards << rig.ask(QStringLiteral("selection 4"));
    // The second start finds the same run still at the front; its stream is not cancelled a second
    // time.
    QCOMPARE(rig.book->cancels, 1);
    AnswerRig::settle();
    QCOMPARE(rig.lastTurn(cards[0]).state, TurnState::Stopped);
    // For a moment four answers stream.
    QCOMPARE(rig.book->open, 4);
    QCOMPARE(rig.model->answeringTurns().size(), 4);
    // The next start prunes the ended one and cancels the next oldest.
    cards << rig.ask(QStringLiteral("selection 5"));
    AnswerRig::settle();
    QCOMPARE(rig.lastTurn(cards[1]).state, TurnState::Stopped);
    QCOMPARE(rig.book->cancels, 2);
}

void TestAnswerStream::failedRunFreesItsPlace()
{
    AnswerRig rig;
    const S::Script holding{S::hold(), S::finish()};
    // Played in the order the streams start, so the third question is the one that fails.
    rig.book->scripts << holding << holding << S::Script{S::fail(QStringLiteral("Bad request."))} << holding;
    QList<QUuid> cards;
    for (int i = 0; i < 3; ++i)
        cards << rig.ask(QStringLiteral("selection %1").arg(i));
    AnswerRig::settle();
    QCOMPARE(rig.lastTurn(cards[2]).state, TurnState::Failed);
    cards << rig.ask(QStringLiteral("selection 3"));
    AnswerRig::settle();
    // The fourth question is only the third live run, so the failed one must no longer count
    // towards the limit.
    QCOMPARE(rig.book->cancels, 0);
    // Its stream is open but has sent no text, so the turn is still waiting; it counts as
    // answering all the same.
    QCOMPARE(rig.lastTurn(cards[0]).state, TurnState::Waiting);
    QVERIFY(rig.model->isAnswering(rig.lastTurn(cards[0]).id));
    QCOMPARE(rig.model->runOrder().size(), 3);
    // A source that cannot answer takes no place at all.
    rig.model->setEngineKind(AppSettings::EngineKind::OpenAIKey);
    // Fails inside ask(), with no settle() needed. Had it taken a place, it would have cancelled
    // the oldest run for nothing.
    const QUuid refused = rig.ask(QStringLiteral("selection 4"));
    QCOMPARE(rig.lastTurn(refused).state, TurnState::Failed);
    QCOMPARE(rig.book->cancels, 0);
    QCOMPARE(rig.model->runOrder().size(), 3);
}

void TestAnswerStream::controllerGoneWhileStreaming()
{
    AnswerRig rig;
    rig.book->scripts << S::Script{S::text(QStringLiteral("x")), S::hold(), S::finish()};
    rig.ask();
    AnswerRig::settle();
    // Destroys the model in mid-stream; from here on the test only looks at the engine's side.
    rig.f.model.reset();
    // Its streams went with it, cancelled; nothing is left to call back.
    QCOMPARE(rig.book->cancels, 1);
    // Checked before settle(): the streams must be closed by the destruction itself. The settle()
    // after it would run any callback still pending into the destroyed model.
    QCOMPARE(rig.book->open, 0);
    AnswerRig::settle();
}

QTEST_GUILESS_MAIN(TestAnswerStream)
#include "tst_answerstream.moc"
