// A selection handed to the controller, answered by a scripted engine, shown in a
// real balloon: it opens, streams, finishes, takes a follow-up, and fades away.
#include "ModelWithBalloons.h"

#include "balloon/ui/BalloonContent.h"
#include "balloon/ui/BalloonFooter.h"
#include "balloon/ui/BalloonHeader.h"
#include "balloon/ui/Balloons.h"
#include "balloon/ui/BalloonView.h"
#include "balloon/ui/BalloonWiring.h"
#include "balloon/ui/ConnectedSection.h"
#include "balloon/ui/MarkdownView.h"
#include "balloon/ui/PillButton.h"
#include "balloon/ui/PillRow.h"
#include "balloon/ui/TopicChip.h"
#include "balloon/ui/TurnBlock.h"
#include "../app/FakeWindows.h"
#include "TestTurns.h"

#include <QLineEdit>
#include <QtTest>

#include <memory>

// Readable history requests when a comparison fails.
static char *toString(const FakeWindows::HistoryRequest &request)
{
    const QString card = request.card ? request.card->toString() : QStringLiteral("none");
    return QTest::toString(QStringLiteral("{%1, %2}").arg(card, request.topic.value_or(QStringLiteral("none"))));
}

namespace {

Card doneCard(const QString &snippet, const QStringList &topics)
{
    Card card;
    card.id = QUuid::createUuid();
    card.snippet = snippet;
    card.source = AnswerRig::selection();
    card.turns = {makeTurn(TurnState::Done, QStringLiteral("An answer."))};
    card.topics = topics;
    return card;
}

} // namespace

class TestBalloonRoad : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void selectionOpensABalloonThatStreamsFinishesAndFades()
    {
        AnswerRig rig(QStringLiteral("balloonFadeLifetime=2\n"), false);
        rig.book->scripts << ScriptedEngine::Script{ScriptedEngine::text(QStringLiteral("Closures keep ")),
                                                    ScriptedEngine::pause(200),
                                                    ScriptedEngine::text(QStringLiteral("their **scope**.")),
                                                    ScriptedEngine::finish()};
        rig.book->scripts << ScriptedEngine::Script{ScriptedEngine::text(QStringLiteral("Yes, every call.")),
                                                    ScriptedEngine::finish()};

        Balloons balloons(rig.f.timers, rig.f.clock);
        const std::unique_ptr<AppModel> owned = modelWithBalloons(rig, balloons);
        AppModel &model = *owned;
        connectBalloons(balloons, model, rig.f.windows, nullptr);

        model.ask(QStringLiteral("closures"), AnswerRig::selection(), BrindMode::Explain, QRectF(200, 200, 90, 14));
        // The balloon opens from the event loop, after the answer has started.
        QCoreApplication::sendPostedEvents(&model, QEvent::MetaCall);
        QVERIFY(balloons.hasCurrent());
        BalloonView *view = balloons.currentView();
        QVERIFY(view);
        const QUuid cardID = model.store().cards().last().id;
        QCOMPARE(view->state().cardID(), cardID);

        // Streaming: the first piece shows, the Stop row stands under it.
        AnswerRig::settle();
        rig.f.timers.advance(50);
        AnswerRig::settle();
        TurnBlock *block = view->content()->turnBlocks().value(0);
        QVERIFY(block);
        QVERIFY(block->markdown());
        QCOMPARE(block->markdown()->text(), QStringLiteral("Closures keep "));
        QCOMPARE(view->footer()->actionRow(), BalloonViewModel::ActionRow::Stop);

        // Finished: the whole answer and the pills.
        rig.f.timers.advance(300);
        AnswerRig::settle();
        rig.f.timers.advance(50);
        AnswerRig::settle();
        QCOMPARE(model.store().card(cardID)->turns.last().state, TurnState(TurnState::Done));
        QCOMPARE(block->markdown()->text(), QStringLiteral("Closures keep their **scope**."));
        QCOMPARE(view->footer()->actionRow(), BalloonViewModel::ActionRow::Pills);

        // A follow-up typed in the balloon becomes a turn of the card, answered in place.
        view->footer()->field()->setText(QStringLiteral("  every call?  "));
        view->footer()->send();
        AnswerRig::settle();
        rig.f.timers.advance(100);
        AnswerRig::settle();
        QCOMPARE(model.store().card(cardID)->turns.size(), 2);
        QCOMPARE(model.store().card(cardID)->turns.last().question, std::optional<QString>(QStringLiteral("every call?")));
        QCOMPARE(view->content()->turnBlocks().size(), 2);
        QCOMPARE(view->content()->turnBlocks().last()->leadIn(), BalloonViewModel::LeadIn::Bubble);

        // A click elsewhere fades it; it closes once its faded lifetime is over.
        balloons.clickedElsewhere();
        QVERIFY(balloons.isCurrentFaded());
        rig.f.timers.advance(2100);
        QVERIFY(!balloons.hasCurrent());
        // The show-or-hide key brings it back.
        balloons.toggle();
        QVERIFY(balloons.hasCurrent());
        QCOMPARE(balloons.currentView()->state().cardID(), cardID);
    }

    // The balloon's links into the history reach the window service through the
    // wiring: the connected count opens the history on the card, a topic chip on the topic.
    void connectedCountAndTopicChipOpenTheHistory()
    {
        AnswerRig rig(QString(), false);
        Balloons balloons(rig.f.timers, rig.f.clock);
        const std::unique_ptr<AppModel> owned = modelWithBalloons(rig, balloons);
        AppModel &model = *owned;
        connectBalloons(balloons, model, rig.f.windows, nullptr);

        const QStringList topics{QStringLiteral("Hash tables")};
        for (int i = 0; i < 11; ++i)
            model.store().append(doneCard(QStringLiteral("earlier %1").arg(i), topics));
        const Card card = doneCard(QStringLiteral("now"), topics);
        model.store().append(card);
        // What the topic filer leaves behind once the cards are filed.
        model.memory().rebuild(model.store().cards());

        balloons.show(card.id, std::nullopt, QRectF(200, 200, 90, 14));
        AnswerRig::settle();
        BalloonView *view = balloons.currentView();
        QVERIFY(view);
        QCOMPARE(view->state().cardID(), card.id);
        QVERIFY(rig.f.windows.historyShown.isEmpty());

        PillButton *linked = view->header()->connectedButton();
        QVERIFY(linked);
        QVERIFY(linked->isVisible());
        QTest::mouseClick(linked, Qt::LeftButton, {}, linked->rect().center());
        const QList<FakeWindows::HistoryRequest> onCard{{card.id, std::nullopt}};
        QCOMPARE(rig.f.windows.historyShown, onCard);

        ConnectedSection *section = view->content()->connected();
        QVERIFY(section);
        QVERIFY(!section->chips().isEmpty());
        TopicChip *chip = section->chips().first();
        QTest::mouseClick(chip, Qt::LeftButton, {}, QPoint(chip->height() / 2, chip->height() / 2));
        const QList<FakeWindows::HistoryRequest> thenTopic{{card.id, std::nullopt},
                                                           {std::nullopt, QStringLiteral("hash table")}};
        QCOMPARE(rig.f.windows.historyShown, thenTopic);
    }
};

QTEST_MAIN(TestBalloonRoad)
#include "tst_balloonroad.moc"
