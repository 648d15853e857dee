// What can be done to cards that exist: stop, follow up, ask again, rerun,
// delete and clear, with answers that a hand-driven engine streams.
#include "AnswerRig.h"
#include "LogCapture.h"

#include <QtTest>

namespace {

// A rig with cards whose answers stream or are done.
struct Setup : AnsweringRig
{
    using AnsweringRig::AnsweringRig;

    // A card whose first answer is streaming; its id.
    QUuid streamingCard(const QString &text = QStringLiteral("photosynthesis"))
    {
        const QUuid id = ask(text);
        engine.last()->text(QStringLiteral("Light becomes sugar."));
        settle();
        return id;
    }

    // A card whose first answer is done; its id.
    QUuid answeredCard(const QString &text = QStringLiteral("photosynthesis"))
    {
        const QUuid id = streamingCard(text);
        engine.last()->end();
        settle();
        return id;
    }
};

} // namespace

class TestCardActions : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void stopOnAFinishedCardDoesNothing();
    void stopEndsTheAnswerAsStopped();
    void followUp_data();
    void followUp();
    void askAgainAddsATurn();
    void rerun_data();
    void rerun();
    void deleteDuringAStream();
    void deleteLeavesAnotherChatAlone();
    void clearDuringAStream();
    void unknownCardsAreIgnored();
};

void TestCardActions::stopOnAFinishedCardDoesNothing()
{
    Setup s;
    const QUuid id = s.answeredCard();
    const Card before = s.card(id);
    const int broadcasts = int(s.f.link.broadcasts.size());

    s.model->stop(id);
    Setup::settle();

    QCOMPARE(s.card(id), before);
    QCOMPARE(s.engine.shared->stops, 0);
    QVERIFY(s.model->answeringTurns().isEmpty());
    QCOMPARE(s.f.link.broadcasts.size(), broadcasts);
}

void TestCardActions::stopEndsTheAnswerAsStopped()
{
    Setup s;
    const QUuid id = s.streamingCard();

    s.model->stop(id);
    // Cancelling sets no state; the answer ends its own turn afterwards.
    QCOMPARE(s.card(id).turns.first().state, TurnState(TurnState::Streaming));
    Setup::settle();

    const Turn turn = s.card(id).turns.first();
    QCOMPARE(turn.state, TurnState(TurnState::Stopped));
    QCOMPARE(turn.answer, QStringLiteral("Light becomes sugar."));
    QVERIFY(turn.finishedAt);
    QVERIFY(s.model->answeringTurns().isEmpty());
}

void TestCardActions::followUp_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("lastMode"); // the mode of the card's last turn
    QTest::addColumn<int>("turns");        // turns afterwards
    QTest::addColumn<QString>("question");

    QTest::newRow("only spaces") << " \n\t " << "explain" << 1 << QString();
    QTest::newRow("trimmed, explain") << "  and at night?\n" << "explain" << 2 << "and at night?";
    QTest::newRow("a translation is followed by a translation") << "und dann?" << "translate" << 2 << "und dann?";
}

void TestCardActions::followUp()
{
    QFETCH(QString, text);
    QFETCH(QString, lastMode);
    QFETCH(int, turns);
    QFETCH(QString, question);

    Setup s(QStringLiteral("mode=summarize\n"));
    const QUuid id = s.answeredCard();
    s.model->store().updateTurn(id, s.card(id).turns.last().id,
                                [&](Turn &turn) { turn.mode = BrindMode::fromRawValue(lastMode).value(); });

    s.model->followUp(id, text);
    Setup::settle();

    const Card card = s.card(id);
    QCOMPARE(card.turns.size(), turns);
    if (turns == 1) {
        QCOMPARE(s.engine.shared->requests.size(), 1);
        return;
    }
    const Turn &turn = card.turns.last();
    QCOMPARE(turn.question, std::optional<QString>(question));
    QCOMPARE(turn.mode.rawValue(), lastMode);
    QCOMPARE(turn.motion, s.model->motionAvailable());
    QVERIFY(!turn.animate.value_or(false));
    QCOMPARE(s.engine.shared->requests.size(), 2);
}

void TestCardActions::askAgainAddsATurn()
{
    Setup s;
    const QUuid id = s.answeredCard();
    s.model->followUp(id, QStringLiteral("why green?"));
    Setup::settle();
    s.engine.last()->text(QStringLiteral("Chlorophyll."));
    s.engine.last()->end();
    Setup::settle();
    const Card before = s.card(id);

    s.model->askAgain(id, before.turns[1].id);
    s.model->askAgain(id, QUuid::createUuid()); // no such turn
    Setup::settle();

    const Card after = s.card(id);
    QCOMPARE(after.turns.size(), 3);
    QCOMPARE(after.turns[1], before.turns[1]);
    QCOMPARE(after.turns[2].question, std::optional<QString>(QStringLiteral("why green?")));
    QCOMPARE(after.turns[2].mode, before.turns[1].mode);

    // Asking the first turn again asks the selection itself.
    s.model->askAgain(id, before.turns[0].id);
    Setup::settle();
    QCOMPARE(s.card(id).turns.size(), 4);
    QCOMPARE(s.card(id).turns[3].question, std::nullopt);
}

void TestCardActions::rerun_data()
{
    QTest::addColumn<QString>("engineKind");
    QTest::addColumn<bool>("motionSetting");
    QTest::addColumn<bool>("animate");
    QTest::addColumn<bool>("turnMotion");
    QTest::addColumn<bool>("turnAnimate");

    QTest::newRow("animation under the Anthropic key") << "apiKey" << false << true << true << true;
    QTest::newRow("no animation asked, motion on") << "apiKey" << true << false << true << false;
    QTest::newRow("no animation asked, motion off") << "apiKey" << false << false << false << false;
    QTest::newRow("an OpenAI source cannot animate") << "chatGPTPlan" << true << true << false << false;
}

void TestCardActions::rerun()
{
    QFETCH(QString, engineKind);
    QFETCH(bool, motionSetting);
    QFETCH(bool, animate);
    QFETCH(bool, turnMotion);
    QFETCH(bool, turnAnimate);

    Setup s(QStringLiteral("motion=%1\n").arg(motionSetting ? "true" : "false"));
    const QUuid id = s.answeredCard();
    s.model->setEngineKind(AppSettings::EngineKind::fromRawValue(engineKind).value());

    s.model->rerun(id, BrindMode::Simplify, animate);
    Setup::settle();

    const Card card = s.card(id);
    QCOMPARE(card.turns.size(), 2);
    const Turn &turn = card.turns.last();
    QCOMPARE(turn.mode, BrindMode(BrindMode::Simplify));
    QCOMPARE(turn.question, std::nullopt);
    QCOMPARE(turn.motion, turnMotion);
    QCOMPARE(turn.animate.value_or(false), turnAnimate);
}

void TestCardActions::deleteDuringAStream()
{
    Setup s(QStringLiteral("chatPerSelection=false\n"));
    const QUuid id = s.streamingCard();
    QCOMPARE(s.model->currentChatID(), std::optional<QUuid>(id));
    s.f.link.broadcasts.clear();
    LogCapture log;

    s.model->deleteCards({id});

    QCOMPARE(s.model->currentChatID(), std::nullopt);
    QVERIFY(s.f.balloons.calls.contains(QStringLiteral("forget")));
    QVERIFY(s.model->store().cards().isEmpty());
    QCOMPARE(s.f.link.broadcasts.size(), 1);
    QCOMPARE(s.f.link.broadcasts.first(), MacMessage(MacMessage::Removed{{id}}));

    // The cancelled answer ends afterwards, finds no card and says nothing.
    Setup::settle();
    QCOMPARE(s.engine.shared->stops, 1);
    QCOMPARE(s.f.link.broadcasts.size(), 1);
    QVERIFY(log.texts().isEmpty());
    QVERIFY(s.model->answeringTurns().isEmpty());

    // The next selection starts a new card.
    s.model->ask(QStringLiteral("chlorophyll"), CardSource{}, BrindMode::Explain, std::nullopt);
    QCOMPARE(s.model->store().cards().size(), 1);
    QVERIFY(s.model->store().cards().first().id != id);
}

void TestCardActions::deleteLeavesAnotherChatAlone()
{
    Setup s(QStringLiteral("chatPerSelection=false\n"));
    const QUuid first = s.answeredCard(QStringLiteral("one"));
    s.model->setCurrentChatID(std::nullopt);
    const QUuid second = s.answeredCard(QStringLiteral("two"));
    QCOMPARE(s.model->currentChatID(), std::optional<QUuid>(second));

    s.model->deleteCards({first, QUuid::createUuid()});

    QCOMPARE(s.model->currentChatID(), std::optional<QUuid>(second));
    QCOMPARE(s.model->store().cards().size(), 1);
}

void TestCardActions::clearDuringAStream()
{
    Setup s;
    const QUuid done = s.answeredCard(QStringLiteral("one"));
    const QUuid streaming = s.streamingCard(QStringLiteral("two"));
    s.f.link.broadcasts.clear();
    s.f.balloons.calls.clear();
    LogCapture log;

    s.model->clearHistory();

    QCOMPARE(s.f.balloons.calls, QStringList{QStringLiteral("closeAll")});
    QVERIFY(s.model->store().cards().isEmpty());
    QVERIFY(s.model->store().saveDueAtMs());
    QCOMPARE(s.f.link.broadcasts, QList<MacMessage>{MacMessage(MacMessage::Removed{{done, streaming}})});

    Setup::settle();
    QCOMPARE(s.engine.shared->stops, 1);
    QVERIFY(s.model->store().cards().isEmpty());
    QCOMPARE(s.f.link.broadcasts.size(), 1);
    QVERIFY(log.texts().isEmpty());
}

void TestCardActions::unknownCardsAreIgnored()
{
    Setup s;
    const QUuid nowhere = QUuid::createUuid();
    s.model->stop(nowhere);
    s.model->followUp(nowhere, QStringLiteral("hello?"));
    s.model->askAgain(nowhere, nowhere);
    s.model->rerun(nowhere, BrindMode::Answer, true);
    Setup::settle();
    QVERIFY(s.model->store().cards().isEmpty());
    QVERIFY(s.engine.shared->requests.isEmpty());
}

QTEST_GUILESS_MAIN(TestCardActions)
#include "tst_cardactions.moc"
