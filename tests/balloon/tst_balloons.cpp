// The balloons as the controller drives them (its balloon service), offscreen.
#include "BalloonRig.h"

#include "LogCapture.h"

#include "balloon/BalloonController.h"
#include "balloon/BalloonViewModel.h"
#include "balloon/CaptureHiding.h"
#include "balloon/ui/BalloonContent.h"
#include "balloon/ui/Balloons.h"
#include "balloon/ui/BalloonWindow.h"
#include "balloon/ui/ConnectedSection.h"
#include "balloon/ui/ConnectionRow.h"
#include "platform/Symbols.h"

#include <QtTest>

// Calls Balloons the way its owner would and reads the outcome from hasCurrent, isCurrentFaded,
// the controller's kept panels and the captured log. Most tests follow one order: make the rig,
// set the host's callbacks, attach the store, memory and host, then show a card by its id. One
// test leaves out the attaching to pin down what happens without it. The current balloon and the
// kept windows are tracked apart, so opening a connected answer leaves the current one in place.
class TestBalloons : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void everySymbolTheBalloonDrawsResolves_data()
    {
        QTest::addColumn<QString>("name");
        // One row for each name, so a symbol that fails is reported by its own name.
        for (const QString &name : BalloonViewModel::symbolNames())
            QTest::newRow(qPrintable(name)) << name;
    }
    void everySymbolTheBalloonDrawsResolves()
    {
        QFETCH(QString, name);
        // Being listed and resolving are asked separately, since a known name could still lead to
        // nothing drawable.
        QVERIFY(Symbols::contains(name));
        QVERIFY(Symbols::resolves(name));
    }

    void nothingOpensBeforeAttaching()
    {
        // Made before the calls so that it catches what they log.
        LogCapture log;
        BalloonRig rig;
        Balloons balloons(rig.timers, rig.clock);
        balloons.show(QUuid::createUuid(), std::nullopt, QRectF(10, 10, 50, 10));
        QVERIFY(!balloons.hasCurrent());
        QVERIFY(!balloons.isCurrentFaded());
        // The other calls do nothing either.
        balloons.closeCurrent();
        balloons.toggle();
        balloons.scroll(0);
        balloons.unfade(false);
        // One line in all: show reports that it did nothing, and the four calls after it add no
        // such message.
        QCOMPARE(log.texts().filter(QStringLiteral("not shown")).size(), 1);
    }

    void drivesTheBalloonController()
    {
        BalloonRig rig;
        auto click = AppSettings::ClickElsewhere(AppSettings::ClickElsewhere::Fade);
        // The callback reads the local by reference, so click has to stay alive as long as the
        // host may be asked.
        rig.host.clickElsewhere = [&click] { return click; };
        Balloons balloons(rig.timers, rig.clock);
        balloons.attach(rig.store, rig.memory, rig.host);
        const Card card = rig.addCard(QStringLiteral("x"), {BalloonRig::turn(TurnState::Done, QStringLiteral("A"))});

        balloons.show(card.id, std::nullopt, QRectF(100, 100, 80, 14));
        QVERIFY(balloons.hasCurrent());
        QVERIFY(balloons.currentView());
        QCOMPARE(balloons.currentView()->state().cardID(), card.id);
        // With the host answering Fade, the click leaves the balloon open but faded, so it is
        // still the current one.
        balloons.clickedElsewhere();
        QVERIFY(balloons.isCurrentFaded());
        balloons.unfade(false);
        QVERIFY(!balloons.isCurrentFaded());

        // Scrolling nudges reach the answer area; "next" and "previous" move nothing.
        balloons.scroll(4);
        balloons.scroll(5);
        balloons.scroll(-1);
        balloons.scroll(3);

        balloons.closeCurrent();
        QVERIFY(!balloons.hasCurrent());
        // Closing keeps the card in mind, which is what toggle reopens.
        balloons.toggle();
        QVERIFY(balloons.hasCurrent());
        // Forgetting the card closes its balloon and also drops it as the one to bring back, so
        // the toggle below finds nothing to open.
        balloons.forget({card.id});
        QVERIFY(!balloons.hasCurrent());
        balloons.toggle();
        QVERIFY(!balloons.hasCurrent());

        // Answers not shown on this computer: nothing opens.
        bool shown = false;
        rig.host.showAnswers = [&shown] { return shown; };
        // Attached again to hand over the host with its new callback.
        balloons.attach(rig.store, rig.memory, rig.host);
        balloons.show(card.id, std::nullopt, std::nullopt);
        QVERIFY(!balloons.hasCurrent());
    }

    void connectedAnswersOpenInAWindowOfTheirOwn()
    {
        BalloonRig rig;
        Balloons balloons(rig.timers, rig.clock);
        const QStringList topics{QStringLiteral("Optics")};
        const Card earlier = rig.addCard(QStringLiteral("Why is the sky blue?"),
                                         {BalloonRig::turn(TurnState::Done, QStringLiteral("Scattering."))},
                                         CardSource::Kind::Selection, topics);
        const Card card = rig.addCard(QStringLiteral("Why are sunsets red?"),
                                      {BalloonRig::turn(TurnState::Done, QStringLiteral("Longer path."))},
                                      CardSource::Kind::Selection, topics);
        // Comes after both cards are added, because the link between them rests on their shared
        // topic.
        rig.memory.rebuild(rig.store.cards());
        balloons.attach(rig.store, rig.memory, rig.host);
        balloons.show(card.id, std::nullopt, QRectF(100, 100, 80, 14));
        ConnectedSection *section = balloons.currentView()->content()->connected();
        QVERIFY(section);
        // The earlier card is the one row; the shown card is not listed as connected to itself.
        QCOMPARE(section->rows().size(), 1);
        section->rows().first()->click();
        // The click opens the earlier card among the kept panels, under its own id.
        BalloonPanel *window = balloons.controller()->kept(earlier.id);
        QVERIFY(window);
        QCOMPARE(window->state().mode(), BalloonMode::Window);
        // The balloon beside the selection stays.
        QVERIFY(balloons.hasCurrent());
        balloons.closeAll();
        QCOMPARE(balloons.controller()->keptCount(), 0);
    }

    void captureHidingIsKeptButDoesNothing()
    {
        LogCapture log;
        BalloonRig rig;
        Balloons balloons(rig.timers, rig.clock);
        balloons.attach(rig.store, rig.memory, rig.host);
        const Card card = rig.addCard(QStringLiteral("x"), {BalloonRig::turn(TurnState::Done, QStringLiteral("A"))});
        balloons.show(card.id, std::nullopt, std::nullopt);
        // The panel exposes its surface by base type, so the cast reaches the real window.
        auto *window = dynamic_cast<BalloonWindow *>(&balloons.controller()->current()->surface());
        QVERIFY(CaptureHiding::windows().contains(window));
        balloons.applyCaptureHiding(true);
        // Repeated on purpose: the second call must not log the message again, hence the count of
        // one below.
        balloons.applyCaptureHiding(true);
        QVERIFY(CaptureHiding::isHidden());
        QCOMPARE(log.texts().filter(QStringLiteral("screen capture")).size(), 1);
        // Hiding is recorded as a state, but the window stays on screen.
        QVERIFY(window->isVisible());
        // The state is asked of CaptureHiding itself, not of this Balloons, so it is switched off
        // again before the test ends.
        balloons.applyCaptureHiding(false);
        QVERIFY(!CaptureHiding::isHidden());
    }
};

QTEST_MAIN(TestBalloons)
#include "tst_balloons.moc"
