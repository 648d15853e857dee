// Asking: a selection, a typed or a companion question becomes a card or joins
// the shared chat; the balloon, the companions and the answer follow.
#include "AnswerRig.h"
#include "LogCapture.h"

#include <QtTest>

using S = ScriptedEngine;

// Answers come from a scripted engine that plays from the event loop. Between a call into the
// model and AnswerRig::settle() no answer text has arrived, and the tests use that gap to check
// cards, messages and waiting turns before the stream changes them.
class TestAnswerAsk : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void ask_data();
    void ask();
    void tooLongSelection();
    void joinedTurnFields();
    void chatFillsThenMovesOn();
    void askTyped_data();
    void askTyped();
    void continueCard();
};

// Runs once before the other tests. The default locale is process-wide, and with this one 40001 is
// written as "40,001", which the expected sentences rely on.
void TestAnswerAsk::initTestCase()
{
    // The too-long sentence groups digits as the user's locale does.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
}

// A question joins the current chat only if chatPerSelection is off, it is neither typed nor from
// a companion, the chat's card exists with fewer than 15 turns, and the text has at most 40000
// characters. The rows step over these limits one at a time.
void TestAnswerAsk::ask_data()
{
    QTest::addColumn<bool>("chatPerSelection");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("length");      // user-perceived characters
    QTest::addColumn<QString>("chat");    // "none", "present", "gone" (the id names no card)
    QTest::addColumn<int>("chatTurns");   // turns the chat card holds
    QTest::addColumn<QString>("outcome"); // "joined", "new", "failed"
    QTest::addColumn<bool>("balloon");
    QTest::addColumn<QString>("message"); // the companion message
    QTest::addColumn<bool>("started");
    QTest::addColumn<QString>("chatAfter"); // "new card", "kept", "none"

    // The existing chat is passed over, but the new card still becomes the current chat.
    QTest::newRow("card per selection") << true << "selection" << 20 << "present" << 1 << "new" << true << "card"
                                        << true << "new card";
    QTest::newRow("shared chat joined") << false << "selection" << 20 << "present" << 1 << "joined" << true << "turn"
                                        << true << "kept";
    QTest::newRow("hotkey joins too") << false << "hotkey" << 20 << "present" << 3 << "joined" << true << "turn"
                                      << true << "kept";
    QTest::newRow("clipboard joins too") << false << "clipboard" << 20 << "present" << 3 << "joined" << true
                                         << "turn" << true << "kept";
    // The last size that can be joined: the card ends with 15 turns, and the next row shows that
    // 15 is full.
    QTest::newRow("chat of 14 turns still joined") << false << "selection" << 20 << "present" << 14 << "joined"
                                                   << true << "turn" << true << "kept";
    QTest::newRow("chat of 15 turns starts a card") << false << "selection" << 20 << "present" << 15 << "new" << true
                                                    << "card" << true << "new card";
    QTest::newRow("no chat yet") << false << "selection" << 20 << "none" << 0 << "new" << true << "card" << true
                                 << "new card";
    // A chat id that names no card counts as no chat and is replaced by the new card's id.
    QTest::newRow("chat card deleted") << false << "selection" << 20 << "gone" << 0 << "new" << true << "card" << true
                                       << "new card";
    QTest::newRow("exactly 40000 joins") << false << "selection" << 40000 << "present" << 1 << "joined" << true
                                         << "turn" << true << "kept";
    // One character over the limit gets a failed card of its own, and no engine is made. The
    // current chat stays as it was, so the next selection can still join it.
    QTest::newRow("40001 never joins") << false << "selection" << 40001 << "present" << 1 << "failed" << true
                                       << "card" << false << "kept";
    QTest::newRow("40001 alone") << true << "selection" << 40001 << "none" << 0 << "failed" << true << "card" << false
                                 << "none";
    // A typed question leaves the chat id alone, whether one is set or not.
    QTest::newRow("typed question never joins") << false << "typed" << 20 << "present" << 1 << "new" << true << "card"
                                                << true << "kept";
    QTest::newRow("typed question is no chat") << false << "typed" << 20 << "none" << 0 << "new" << true << "card"
                                               << true << "none";
    // The balloon is all that is left out: the answer starts and the companions get the card.
    QTest::newRow("companion question: no balloon") << false << "phone" << 20 << "present" << 1 << "new" << false
                                                    << "card" << true << "kept";
    QTest::newRow("companion question, too long") << true << "phone" << 40001 << "none" << 0 << "failed" << false
                                                  << "card" << false << "none";
}

void TestAnswerAsk::ask()
{
    QFETCH(bool, chatPerSelection);
    QFETCH(QString, kind);
    QFETCH(int, length);
    QFETCH(QString, chat);
    QFETCH(int, chatTurns);
    QFETCH(QString, outcome);
    QFETCH(bool, balloon);
    QFETCH(QString, message);
    QFETCH(bool, started);
    QFETCH(QString, chatAfter);

    AnswerRig rig(QStringLiteral("chatPerSelection=%1\n").arg(chatPerSelection ? "true" : "false"));
    // One script is enough, since the book plays its last one again for later streams.
    rig.book->scripts << S::Script{S::text(QStringLiteral("An answer.")), S::finish()};
    AppModel &model = *rig.model;
    const Clock &clock = rig.f.clock;

    std::optional<QUuid> chatID;
    if (chat == QLatin1String("present")) {
        // Put straight into the store instead of being asked, so the engine, balloon and message
        // counts below come from the one ask() under test.
        Card card = Card::make(QStringLiteral("earlier"), AnswerRig::selection(), clock);
        for (int i = 0; i < chatTurns; ++i) {
            Turn turn = Turn::make(BrindMode::Explain, true, clock);
            turn.state = TurnState::Done;
            card.turns << turn;
        }
        model.store().append(card);
        chatID = card.id;
    } else if (chat == QLatin1String("gone")) {
        chatID = QUuid::createUuid();
    }
    model.setCurrentChatID(chatID);
    const qsizetype cardsBefore = model.store().cards().size();

    // For plain ASCII the string length equals the number of user-perceived characters.
    const QString text(length, QLatin1Char('a'));
    const CardSource source{QStringLiteral("Firefox"), std::nullopt, *CardSource::Kind::fromRawValue(kind)};
    model.ask(text, source, BrindMode::Simplify, QRectF(10, 20, 30, 40));

    const QList<Card> cards = model.store().cards();
    QUuid askedCard;
    if (outcome == QLatin1String("joined")) {
        QCOMPARE(cards.size(), cardsBefore);
        const Card joined = *model.store().card(*chatID);
        // The joined question adds one turn to the chat's card, and the number of cards stays the
        // same.
        QCOMPARE(joined.turns.size(), chatTurns + 1);
        askedCard = joined.id;
    } else {
        QCOMPARE(cards.size(), cardsBefore + 1);
        const Card made = cards.last();
        QCOMPARE(made.turns.size(), 1);
        QCOMPARE(made.source, source);
        QCOMPARE(made.turns[0].mode, BrindMode(BrindMode::Simplify));
        askedCard = made.id;
        if (outcome == QLatin1String("failed")) {
            QCOMPARE(made.turns[0].state, TurnState::Failed);
            QVERIFY(made.turns[0].finishedAt);
            QCOMPARE(*made.turns[0].error, QStringLiteral("That selection is 40,001 characters long. Brindlark "
                                                          "handles up to 40,000; select a smaller part."));
            // A refused text is not kept whole: 600 characters and an ellipsis remain of the
            // 40001.
            QCOMPARE(made.snippet, QString(600, QLatin1Char('a')) + QStringLiteral("…"));
        } else {
            QCOMPARE(made.snippet, text);
            // In a new card the selection is the snippet, so its first turn has no question.
            QVERIFY(!made.turns[0].question);
        }
    }

    // The balloon opens from the event loop, after the answer has started.
    QCoreApplication::sendPostedEvents(&model, QEvent::MetaCall);
    // Only calls queued for the model have been delivered. The scripted stream queues its play for
    // itself, so it has not started yet.
    QCOMPARE(rig.f.balloons.shown.size(), balloon ? 1 : 0);
    if (balloon) {
        QCOMPARE(rig.f.balloons.shown[0].card, askedCard);
        QCOMPARE(rig.f.balloons.shown[0].anchor, QRectF(10, 20, 30, 40));
    }
    // One message so far, "turn" for a joined chat or "card" for a new card; streaming has added
    // none yet.
    QCOMPARE(rig.messageKinds(), QStringList{message});
    // A key is recorded when an engine is made, so this tells whether the question got as far as
    // the engine.
    QCOMPARE(rig.f.engines.anthropicKeys.size(), started ? 1 : 0);
    QCOMPARE(model.runOrder().size(), started ? 1 : 0);

    if (chatAfter == QLatin1String("new card"))
        QCOMPARE(model.currentChatID(), askedCard);
    else if (chatAfter == QLatin1String("kept"))
        QCOMPARE(model.currentChatID(), chatID);
    else
        QVERIFY(!model.currentChatID());

    // The answer then streams into the asked turn.
    AnswerRig::settle();
    // A refused turn stays failed and empty even after the event loop has run.
    const Turn last = rig.lastTurn(askedCard);
    QCOMPARE(last.answer, started ? QStringLiteral("An answer.") : QString());
    QCOMPARE(last.state, started ? TurnState::Done : TurnState::Failed);
}

void TestAnswerAsk::tooLongSelection()
{
    // Counted in user-perceived characters: 40000 flags of two scalars each fit.
    AnswerRig rig;
    // A flag is two scalars of two UTF-16 units each, so the string is 160000 units long but
    // counts as 40000 characters. A limit on QString::size() would refuse it.
    QString flags;
    for (int i = 0; i < 40000; ++i)
        flags += QString::fromUtf8("🇫🇷");
    rig.model->ask(flags, AnswerRig::selection(), BrindMode::Explain, std::nullopt);
    QCOMPARE(rig.f.engines.anthropicKeys.size(), 1);
    QCOMPARE(rig.model->store().cards().last().snippet, flags);
    // One more and it is refused, with the count in user-perceived characters.
    rig.model->ask(flags + QStringLiteral("x"), AnswerRig::selection(), BrindMode::Explain, std::nullopt);
    const Card refused = rig.model->store().cards().last();
    QVERIFY(refused.turns[0].error->startsWith(QStringLiteral("That selection is 40,001 characters long.")));
    // 600 flags of four units each and one unit for the ellipsis make 2401: the cut counts whole
    // flags and splits none.
    QCOMPARE(refused.snippet.size(), 600 * 4 + 1);
    AnswerRig::settle();
}

void TestAnswerAsk::joinedTurnFields()
{
    // Motion is turned off so that the check on the joined turn shows the setting being applied.
    AnswerRig rig(QStringLiteral("chatPerSelection=false\nmotion=false\n"));
    rig.book->scripts << S::Script{S::finish()};
    const QUuid first = rig.ask(QStringLiteral("first"));
    // Comes from another application than the first selection, to show that markedIn names the
    // source of the joined one.
    rig.model->ask(QStringLiteral("second"), AnswerRig::selection(QStringLiteral("Kate")), BrindMode::Summarize,
                   std::nullopt);
    const Card card = *rig.model->store().card(first);
    QCOMPARE(card.turns.size(), 2);
    const Turn &joined = card.turns[1];
    // The card keeps its first snippet, so a joined selection is stored as the question of its
    // turn, and marked tells it from a question someone wrote.
    QCOMPARE(joined.question, QStringLiteral("second"));
    QCOMPARE(joined.marked, true);
    QCOMPARE(joined.markedIn, QStringLiteral("Kate"));
    QCOMPARE(joined.mode, BrindMode(BrindMode::Summarize));
    QCOMPARE(joined.motion, false);
    QVERIFY(!joined.animate);
    // The event loop has not run since the ask, so the scripted stream has delivered nothing.
    QCOMPARE(joined.state, TurnState::Waiting);
    // The balloon opens (from the event loop) at the joined turn; the companions get the turn itself.
    QCoreApplication::sendPostedEvents(rig.model, QEvent::MetaCall);
    // One for each ask; the second opens on the same card but points at the new turn.
    QCOMPARE(rig.f.balloons.shown.size(), 2);
    QCOMPARE(rig.f.balloons.shown.last().turn, joined.id);
    QCOMPARE(rig.f.link.broadcastsOf<MacMessage::Turn>().last(), (MacMessage::Turn{first, joined}));
    QVERIFY(rig.model->store().saveDueAtMs()); // the history save is scheduled
}

void TestAnswerAsk::chatFillsThenMovesOn()
{
    AnswerRig rig(QStringLiteral("chatPerSelection=false\n"));
    rig.book->scripts << S::Script{S::finish()};
    const QUuid first = rig.ask(QStringLiteral("selection 1"));
    // The first ask made the card with one turn; these fourteen bring it to 15, the most that
    // joining allows.
    for (int i = 2; i <= 15; ++i)
        rig.ask(QStringLiteral("selection %1").arg(i));
    QCOMPARE(rig.model->store().cards().size(), 1);
    QCOMPARE(rig.model->store().card(first)->turns.size(), 15);
    const QUuid next = rig.ask(QStringLiteral("selection 16"));
    // The sixteenth selection opens a second card, which takes over as the chat for later ones.
    QVERIFY(next != first);
    QCOMPARE(rig.model->currentChatID(), next);
    AnswerRig::settle();
}

void TestAnswerAsk::askTyped_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("snippet"); // empty: nothing asked
    QTest::newRow("trimmed") << " \n what is a monad?\t\n" << "what is a monad?";
    QTest::newRow("only spaces and newlines") << "  \n\t \n" << "";
    QTest::newRow("empty") << "" << "";
}

void TestAnswerAsk::askTyped()
{
    QFETCH(QString, typed);
    QFETCH(QString, snippet);
    // Selections share a chat here, which gives the last check its point: even then a typed
    // question does not become the chat.
    AnswerRig rig(QStringLiteral("chatPerSelection=false\nshowOnMac=true\n"));
    rig.model->askTyped(typed);
    if (snippet.isEmpty()) {
        // Blank input leaves no trace, neither a card nor a message to the companions.
        QVERIFY(rig.model->store().cards().isEmpty());
        QVERIFY(rig.f.link.broadcasts.isEmpty());
        return;
    }
    const Card card = rig.model->store().cards().last();
    QCOMPARE(card.snippet, snippet);
    QCOMPARE(card.source, (CardSource{QStringLiteral("Typed"), std::nullopt, CardSource::Kind::Typed}));
    QCOMPARE(card.turns[0].mode, BrindMode(BrindMode::Answer));
    QCoreApplication::sendPostedEvents(rig.model, QEvent::MetaCall);
    QCOMPARE(rig.f.balloons.shown.size(), 1);
    // A typed question has no selection on screen for the balloon to point at.
    QVERIFY(!rig.f.balloons.shown[0].anchor);
    QVERIFY(!rig.model->currentChatID());
}

void TestAnswerAsk::continueCard()
{
    AnswerRig rig;
    rig.book->scripts << S::Script{S::finish()};
    const QUuid card = rig.ask();
    AnswerRig::settle();
    // Drops what the first question recorded, so the checks below see the effects of
    // continueCard() alone.
    rig.f.link.broadcasts.clear();
    rig.f.balloons.shown.clear();

    // The two flags are motion and animate, in that order; they differ so that a swap would show
    // in the checks below.
    rig.model->continueCard(card, QStringLiteral("and in Rust?"), BrindMode::Answer, false, true);
    const Turn turn = rig.lastTurn(card);
    QCOMPARE(rig.model->store().card(card)->turns.size(), 2);
    QCOMPARE(turn.question, QStringLiteral("and in Rust?"));
    QCOMPARE(turn.mode, BrindMode(BrindMode::Answer));
    QCOMPARE(turn.motion, false);
    QCOMPARE(turn.animate, true);
    // A follow-up is written, not selected, so it lacks the mark that a joined selection carries.
    QVERIFY(!turn.marked);
    QCOMPARE(rig.messageKinds(), QStringList{QStringLiteral("turn")});
    QVERIFY(rig.f.balloons.shown.isEmpty()); // the caller's balloon redraws from the store
    // The turn counts as being answered at once, before its stream has played anything.
    QVERIFY(rig.model->isAnswering(turn.id));

    // Without animate the flag stays absent; an unknown card changes nothing.
    rig.model->continueCard(card, std::nullopt, BrindMode::Simplify, true, false);
    QVERIFY(!rig.lastTurn(card).animate);
    // A missing question stays missing and does not turn into an empty string.
    QVERIFY(!rig.lastTurn(card).question);
    // The whole list is compared, so a change to any card would show, not just an added one.
    const QList<Card> before = rig.model->store().cards();
    rig.model->continueCard(QUuid::createUuid(), QStringLiteral("?"), BrindMode::Answer, true, false);
    QCOMPARE(rig.model->store().cards(), before);
    // Lets the answers started above play out before the rig is destroyed.
    AnswerRig::settle();
}

QTEST_GUILESS_MAIN(TestAnswerAsk)
#include "tst_answerask.moc"
