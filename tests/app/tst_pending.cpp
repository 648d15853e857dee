// The pending selection: the settle delay, the Send button, and everything that
// ends a waiting selection before it is sent (typing, scrolling, a press, a new
// selection, the button's expiry, capture switched off, the send key).
#include "RoadFixture.h"

#include <QtTest>

using Kind = SelectionWatcher::Trigger::Kind;

// Drives a waiting selection from the gesture that reads it to whatever ends it, and checks what
// was sent, what was logged and what stayed on screen. The table test plays timed events against a
// selection already read, then runs the clock far past the delay, so a selection that survived has
// been sent and a cancelled one has had its chance to slip through. Two smaller tests pin the
// exact millisecond of the delay and the place and lifetime of the Send button. Time moves only
// when a test advances the fixture's timers, so the results do not depend on the speed of the
// machine.
class TestPending : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void stateMachine_data();
    void stateMachine();
    void settleDelayTiming();
    void confirmedBubbleAtPointer();
};

namespace {

const QString first = QStringLiteral("The first selection is a sentence of words.");
const QString second = QStringLiteral("A second selection replaces the first.");

} // namespace

// Each row fixes the settings, the events and every result the test looks at. An empty line means
// that the selection was sent or dropped without a message, and that silence is checked as
// strictly as a message would be.
void TestPending::stateMachine_data()
{
    QTest::addColumn<QString>("settings");
    // Each "what@ms" happens that long after the selection was read: key, esc,
    // scroll, press, replace (a new selection through the copy route), click,
    // expire (the Send button's), off (capturing switched off), sendkey.
    QTest::addColumn<QStringList>("events");
    QTest::addColumn<bool>("balloonOpen");
    QTest::addColumn<QStringList>("captured");
    QTest::addColumn<QString>("line");
    QTest::addColumn<bool>("balloonClosed");

    // Half a second is 500 ms on the fixture's timers, so events at 200 or 300 fall inside the
    // delay, and those at 600 and 700 come after it.
    const QString soon = QStringLiteral("settleDelay=0.5");
    const QString confirm = QStringLiteral("sendTrigger=confirm");

    QTest::newRow("immediately, no delay") << QString() << QStringList() << false
                                           << QStringList{"selection/accessibility"} << QString() << false;
    QTest::newRow("immediately, after the delay") << soon << QStringList() << false
                                                  << QStringList{"selection/accessibility"} << QString() << false;
    QTest::newRow("typing within the delay") << soon << QStringList{"key@200"} << false << QStringList()
                                             << "selection not sent: you started typing" << false;
    // This row and the next differ only in the key: Escape closes the balloon and cancels, while
    // the other key cancels and leaves the balloon open.
    QTest::newRow("Escape with a balloon open: closes it and cancels")
        << soon << QStringList{"esc@200"} << true << QStringList() << "selection not sent: you started typing" << true;
    QTest::newRow("another key with a balloon open: only cancels")
        << soon << QStringList{"key@200"} << true << QStringList() << "selection not sent: you started typing" << false;
    // The same event does end a selection that waits for the Send button, as the row for scrolling
    // away shows.
    QTest::newRow("scrolling does not cancel a settling selection")
        << soon << QStringList{"scroll@200"} << false << QStringList{"selection/accessibility"} << QString() << false;
    QTest::newRow("a press within the delay") << soon << QStringList{"press@200"} << false << QStringList()
                                              << "selection not sent: you clicked somewhere else" << false;
    // The first selection would be due at 500 ms. Replaced at 300, it is never sent, and no cancel
    // line is written; the route in the result, clipboard instead of accessibility, tells which of
    // the two went out.
    QTest::newRow("a new selection within the delay replaces it")
        << soon << QStringList{"replace@300"} << false << QStringList{"selection/clipboard"} << QString() << false;
    QTest::newRow("capturing switched off within the delay: silent")
        << soon << QStringList{"off@200"} << false << QStringList() << QString() << false;
    QTest::newRow("the send key within the delay: silent") << soon << QStringList{"sendkey@200"} << false
                                                           << QStringList() << QString() << false;
    // The clock passes 500 before the key at 600 is handled, so the selection is already sent and
    // there is nothing left to cancel or report.
    QTest::newRow("events after the delay change nothing")
        << soon << QStringList{"key@600", "press@700"} << false << QStringList{"selection/accessibility"} << QString()
        << false;
    QTest::newRow("Send clicked") << confirm << QStringList{"click@1000"} << false
                                  << QStringList{"selection/accessibility, confirmed"} << QString() << false;
    QTest::newRow("Send not clicked") << confirm << QStringList{"expire@5000"} << false << QStringList()
                                      << "selection not sent: the Send button was not clicked" << false;
    QTest::newRow("Send: scrolling away") << confirm << QStringList{"scroll@300"} << false << QStringList()
                                          << "selection not sent: you scrolled away" << false;
    QTest::newRow("Send: typing") << confirm << QStringList{"key@300"} << false << QStringList()
                                  << "selection not sent: you started typing" << false;
    QTest::newRow("Send: a press") << confirm << QStringList{"press@300"} << false << QStringList()
                                   << "selection not sent: you clicked somewhere else" << false;
    // The click must send the text waiting at that moment, the second one, and send it once.
    QTest::newRow("Send: a new selection, then clicked")
        << confirm << QStringList{"replace@300", "click@400"} << false << QStringList{"selection/clipboard, confirmed"}
        << QString() << false;
    // The gesture itself is not read under these settings, so no button appears and no event is
    // needed.
    QTest::newRow("Send: answers only on the phone make it the key: not read")
        << confirm + "\nshowOnMac=false" << QStringList() << false << QStringList() << QString() << false;
}

void TestPending::stateMachine()
{
    QFETCH(QString, settings);
    QFETCH(QStringList, events);
    QFETCH(bool, balloonOpen);
    QFETCH(QStringList, captured);
    QFETCH(QString, line);
    QFETCH(bool, balloonClosed);

    RoadFixture road(settings);
    // Set before any event is played, because what Escape does depends on a balloon being open.
    road.f.balloons.current = balloonOpen;
    road.run(RoadFixture::gesture(), RoadFixture::text(first));

    // Events carry times counted from the read, but the timers move by differences: "replace@300"
    // then "click@400" advances 300 and then 100. A row must therefore list its events in
    // ascending order.
    qint64 now = 0;
    for (const QString &event : events) {
        const QString what = event.section(u'@', 0, 0);
        const qint64 at = event.section(u'@', 1).toLongLong();
        // The clock moves before the event is handled, so a delay that ends on the way fires
        // first.
        road.f.timers.advance(at - now);
        now = at;
        if (what == QLatin1String("key"))
            road.model->handleActivity(SelectionWatcher::Activity::key(38, 'a'));
        else if (what == QLatin1String("esc"))
            road.model->handleActivity(SelectionWatcher::Activity::key(9, InputMonitor::escapeKeySym));
        else if (what == QLatin1String("scroll"))
            road.model->handleActivity(SelectionWatcher::Activity::scroll());
        else if (what == QLatin1String("press"))
            road.run(RoadFixture::trigger(Kind::Press), RoadFixture::text(QStringLiteral("anything at all")));
        else if (what == QLatin1String("replace"))
            road.run(RoadFixture::gesture(), RoadFixture::text(second, true));
        else if (what == QLatin1String("click"))
            road.f.bubble.click();
        else if (what == QLatin1String("expire"))
            road.f.bubble.expire();
        else if (what == QLatin1String("off"))
            road.model->setCapturing(false);
        else if (what == QLatin1String("sendkey"))
            road.model->readSelectionNow();
        else
            QFAIL(qPrintable(event));
    }
    // Ten seconds outlast the delay many times over. A selection that an event failed to cancel is
    // sent here and shows up in the captures below.
    road.f.timers.advance(10000);

    QCOMPARE(road.captures(), captured);
    // Each capture in the log must have made one card, and a cancelled selection must leave none
    // behind.
    QCOMPARE(road.model->store().cards().size(), captured.size());
    // Only the cancel lines are collected, since the log holds other lines too, such as those of
    // the captures. Comparing the whole list also catches a cancel that is reported twice.
    QStringList cancels;
    for (const QString &text : road.log.texts())
        if (text.startsWith(QLatin1String("selection not sent")))
            cancels << text;
    QCOMPARE(cancels, line.isEmpty() ? QStringList() : QStringList{line});
    QCOMPARE(road.f.balloons.calls.contains(QStringLiteral("closeCurrent")), balloonClosed);
    // Whatever happened, nothing waits any more and no Send button is left on screen.
    QVERIFY(!road.model->pending());
    QVERIFY(!road.f.bubble.shown);
}

void TestPending::settleDelayTiming()
{
    RoadFixture road(QStringLiteral("settleDelay=0.5"));
    road.run(RoadFixture::gesture(), RoadFixture::text(first));
    QVERIFY(road.model->pending());
    QCOMPARE(road.model->pending()->text, first);
    QCOMPARE(road.model->pending()->route, QStringLiteral("accessibility"));
    // One millisecond short of the 500 nothing may have gone out; the next one sends it.
    road.f.timers.advance(499);
    QVERIFY(road.captures().isEmpty());
    road.f.timers.advance(1);
    QCOMPARE(road.captures(), QStringList{"selection/accessibility"});
    QVERIFY(!road.model->pending());
}

void TestPending::confirmedBubbleAtPointer()
{
    RoadFixture road(QStringLiteral("sendTrigger=confirm"));
    // Set before the gesture, as the button is placed where the pointer is when the selection has
    // been read.
    road.pointer = QPointF(610, 220);
    road.run(RoadFixture::gesture(), RoadFixture::text(first));
    QVERIFY(road.f.bubble.shown);
    QCOMPARE(road.f.bubble.points, QList<QPointF>{QPointF(610, 220)});
    QCOMPARE(road.f.bubble.expiries, QList<double>{5.0});
    // Showing the button sends nothing by itself: the selection stays pending until it is
    // confirmed or cancelled.
    QVERIFY(road.model->pending());
    // A second click on a bubble whose selection is gone sends nothing.
    road.model->cancelPending();
    road.model->confirmPending();
    QVERIFY(road.captures().isEmpty());
}

// Runs with a QCoreApplication and no display. The moc file is included below because the Q_OBJECT
// class is defined in a source file and not in a header.
QTEST_GUILESS_MAIN(TestPending)
#include "tst_pending.moc"
