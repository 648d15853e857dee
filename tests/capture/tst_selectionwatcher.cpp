/*
 * Checks how mouse, key and modifier input becomes presses, clicks, gestures, double taps and
 * activity reports. Tests either play a list of timed Steps through a Rig or send input by hand;
 * the callbacks store what the watcher reports, stamped with the fake clock. Timers and time
 * stamps share that one clock, so the expected times are exact to the millisecond. Input arriving
 * before the watcher is started or after it is stopped leads to no report.
 */
#include "FakeClock.h"
#include "FakeInputMonitor.h"
#include "FakePasteboard.h"
#include "FakeTimerSource.h"
#include "capture/SelectionWatcher.h"

#include <QTest>

using Trigger = SelectionWatcher::Trigger;
using Kind = Trigger::Kind;
using Mod = InputMonitor::Modifier;
using Mods = InputMonitor::Modifiers;

namespace {

// One thing the user does, at a time in milliseconds from the start.
struct Step
{
    enum What { Down, Up, Key, Scroll, AppCopies, Modifiers, Stop };
    // Steps must be listed in ascending order, because play() advances the clock by the difference
    // to the previous time.
    qint64 at;
    What what;
    QPointF position = {};
    int clicks = 1;
    // Applies to Down and Up. Modifier changes as such are sent with the Modifiers step and the
    // field below.
    bool shift = false;
    // True is the I-beam, false is another pointer, and no value means it could not be determined.
    // Every step sets it, so a row has to give it for the press and the release separately.
    std::optional<bool> cursor = false; // what the pointer shows at this step
    Mods modifiers = {};
};

// A report with the time it arrived. Comparing both means that a right report at a wrong moment
// fails.
struct Seen
{
    qint64 at;
    Trigger trigger;

    friend bool operator==(const Seen &, const Seen &) = default;
};

// Writes the reports on one line for failure messages. A press at 45 ms with an undetermined
// pointer and clipboard count 0 reads "press@45[?,0]"; a click at 200 over an arrow reads
// "click@200[-,0]".
QString describe(const QList<Seen> &seen)
{
    QStringList parts;
    for (const Seen &s : seen) {
        const char *kind = s.trigger.kind == Kind::Press ? "press" : s.trigger.kind == Kind::Click ? "click" : "gesture";
        const QString cursor = !s.trigger.textCursor ? QStringLiteral("?") : *s.trigger.textCursor ? QStringLiteral("I") : QStringLiteral("-");
        parts << QStringLiteral("%1@%2[%3,%4]").arg(QLatin1String(kind)).arg(s.at).arg(cursor).arg(s.trigger.clipboardAtPress);
    }
    return parts.join(QLatin1Char(' '));
}

} // namespace

class TestSelectionWatcher : public QObject
{
    Q_OBJECT

    struct Rig
    {
        FakeClock clock;
        // Built on the same clock, so advancing the scheduler also moves the time the watcher and
        // the callbacks see.
        FakeTimerSource scheduler{clock};
        FakeInputMonitor input;
        FakePasteboard pasteboard;
        SelectionWatcher watcher{input, pasteboard, scheduler, clock};
        QList<Seen> seen;
        QList<SelectionWatcher::Activity> activity;
        QList<qint64> doubleTaps;

        Rig()
        {
            watcher.onTrigger = [this](const Trigger &t) { seen.append({clock.monotonicMs(), t}); };
            watcher.onActivity = [this](const SelectionWatcher::Activity &a) { activity.append(a); };
            watcher.onDoubleTap = [this] { doubleTaps.append(clock.monotonicMs()); };
            // Started after the callbacks are in place. Tests that need a watcher not yet started
            // cannot use this rig.
            watcher.start();
        }

        void play(const QList<Step> &steps)
        {
            for (const Step &step : steps) {
                // Timers that fall due before the step fire here, before its input is sent, just
                // as they would between two real events.
                scheduler.advance(step.at - clock.monotonicMs());
                // Set ahead of the input, because the watcher looks at the pointer while it
                // handles the press or the release.
                input.textCursor = step.cursor;
                const Mods mods = step.shift ? Mods(Mod::Shift) : Mods();
                switch (step.what) {
                case Step::Down: input.press(step.position, step.clicks, mods); break;
                case Step::Up: input.release(step.position, step.clicks, mods); break;
                case Step::Key: input.key(38, 'a'); break;
                case Step::Scroll: input.scroll(); break;
                case Step::AppCopies: pasteboard.copyText(QStringLiteral("copied")); break;
                case Step::Modifiers: input.modifiers(step.modifiers); break;
                case Step::Stop: watcher.stop(); break;
                }
            }
            // Runs on well past the longest delay of 0.32 s, so that pending reports arrive and
            // unwanted late ones show up too.
            scheduler.advance(2000);
        }
    };

private Q_SLOTS:
    void gestures_data()
    {
        QTest::addColumn<QList<Step>>("steps");
        QTest::addColumn<QList<Seen>>("expected");

        const QPointF o(100, 100);
        // The press report expected in most rows. It comes 45 ms after the button goes down,
        // carries no pointer information, and has clipboard count 0 as long as nothing is copied.
        const Trigger press{Kind::Press, std::nullopt, 0};

        // The release at 80 plus 120 gives 200. The pointer moved by (2, 2), about 2.8, which is
        // within the limit of 4.
        QTest::newRow("plain click: press report, then click after 0.12 s")
            << QList<Step>{{0, Step::Down, o}, {80, Step::Up, o + QPointF(2, 2)}}
            << QList<Seen>{{45, press}, {200, {Kind::Click, false, 0}}};
        QTest::newRow("a move of exactly 4 is still a click")
            << QList<Step>{{0, Step::Down, o}, {80, Step::Up, o + QPointF(4, 0)}}
            << QList<Seen>{{45, press}, {200, {Kind::Click, false, 0}}};
        // The distance is measured in a straight line: (3, 3) is about 4.24 and exceeds 4,
        // although neither direction does so alone.
        QTest::newRow("a move of more than 4 is a gesture")
            << QList<Step>{{0, Step::Down, o}, {80, Step::Up, o + QPointF(3, 3)}}
            << QList<Seen>{{45, press}, {200, {Kind::Gesture, false, 0}}};
        // The first click would be due at 60 + 120 = 180, but the press at 150 cancels it. The
        // double click is due at 210 + 320 = 530; the longer wait leaves room for a third click.
        QTest::newRow("double click waits 0.32 s; the first click is dropped")
            << QList<Step>{{0, Step::Down, o}, {60, Step::Up, o}, {150, Step::Down, o, 2}, {210, Step::Up, o, 2}}
            << QList<Seen>{{45, press}, {195, press}, {530, {Kind::Gesture, false, 0}}};
        // The double click's report, due at 530, is cancelled by the press at 400. The third click
        // uses the short delay again: 450 + 120 = 570.
        QTest::newRow("a third click replaces the double click's report")
            << QList<Step>{{0, Step::Down, o}, {60, Step::Up, o}, {150, Step::Down, o, 2}, {210, Step::Up, o, 2},
                           {400, Step::Down, o, 3}, {450, Step::Up, o, 3}}
            << QList<Seen>{{45, press}, {195, press}, {445, press}, {570, {Kind::Gesture, false, 0}}};
        // The click count is 2, but the pointer moved 80, so this is a drag and needs no wait for
        // a third click: 400 + 120 = 520.
        QTest::newRow("double click then drag: word by word, 0.12 s")
            << QList<Step>{{0, Step::Down, o}, {60, Step::Up, o}, {150, Step::Down, o, 2},
                           {400, Step::Up, o + QPointF(80, 0), 2}}
            << QList<Seen>{{45, press}, {195, press}, {520, {Kind::Gesture, false, 0}}};
        // Shift is not held at the press, so the release alone decides.
        QTest::newRow("Shift held at the release makes a click a gesture")
            << QList<Step>{{0, Step::Down, o}, {50, Step::Up, o, 1, true}}
            << QList<Seen>{{45, press}, {170, {Kind::Gesture, false, 0}}};
        // Holding the button for half a second without moving does not make a gesture; the click
        // comes at 500 + 120 = 620.
        QTest::newRow("a press is reported while the button is still held")
            << QList<Step>{{0, Step::Down, o}, {500, Step::Up, o}}
            << QList<Seen>{{45, press}, {620, {Kind::Click, false, 0}}};
        // This row and the next two show how both readings combine. An I-beam at either end gives
        // a text cursor, and an undetermined press stays undetermined even if an arrow is seen at
        // the release.
        QTest::newRow("I-beam at the press, arrow at the release: text cursor")
            << QList<Step>{{0, Step::Down, o, 1, false, true}, {80, Step::Up, o + QPointF(50, 0), 1, false, false}}
            << QList<Seen>{{45, press}, {200, {Kind::Gesture, true, 0}}};
        QTest::newRow("undetermined at the press, arrow at the release: undetermined")
            << QList<Step>{{0, Step::Down, o, 1, false, std::nullopt}, {80, Step::Up, o + QPointF(50, 0), 1, false, false}}
            << QList<Seen>{{45, press}, {200, {Kind::Gesture, std::nullopt, 0}}};
        QTest::newRow("arrow, then I-beam at the release: text cursor")
            << QList<Step>{{0, Step::Down, o, 1, false, false}, {80, Step::Up, o + QPointF(50, 0), 1, false, true}}
            << QList<Seen>{{45, press}, {200, {Kind::Gesture, true, 0}}};
        // The copy at 20 ms raises the count to 1. The press report reads the count when it fires
        // at 45, while the gesture keeps the 0 noted as the button went down.
        QTest::newRow("the press report carries the count after 45 ms, the gesture the count at the press")
            << QList<Step>{{0, Step::Down, o}, {20, Step::AppCopies}, {80, Step::Up, o + QPointF(50, 0)}}
            << QList<Seen>{{45, {Kind::Press, std::nullopt, 1}}, {200, {Kind::Gesture, false, 0}}};
        // The gesture is due at 200 and the stop comes at 90, so stopping has to cancel reports
        // already scheduled. The next row does the same to the press report.
        QTest::newRow("stop just after the release: never reported")
            << QList<Step>{{0, Step::Down, o}, {80, Step::Up, o + QPointF(50, 0)}, {90, Step::Stop}}
            << QList<Seen>{{45, press}};
        QTest::newRow("stop before the press report: nothing at all")
            << QList<Step>{{0, Step::Down, o}, {10, Step::Stop}}
            << QList<Seen>{};
        QTest::newRow("keys and scrolling never trigger")
            << QList<Step>{{0, Step::Key}, {10, Step::Scroll}}
            << QList<Seen>{};
    }

    void gestures()
    {
        QFETCH(QList<Step>, steps);
        QFETCH(QList<Seen>, expected);
        Rig rig;
        rig.play(steps);
        // The readable form is compared first, since QCOMPARE ends the test at the first
        // difference.
        QCOMPARE(describe(rig.seen), describe(expected));
        QCOMPARE(rig.seen, expected);
    }

    void doubleTaps_data()
    {
        QTest::addColumn<std::optional<Mods>>("chosen");
        QTest::addColumn<QList<Step>>("steps");
        QTest::addColumn<QList<qint64>>("expected");

        const Mods alt(Mod::Alt);
        const Mods none;
        // The argument is the full set of modifiers held after the change, not the key that
        // changed. An empty set therefore means that all have been let go.
        const auto mods = [](qint64 at, Mods held) { return Step{at, Step::Modifiers, {}, 1, false, false, held}; };

        // The double tap is reported at the second release, here at 300, and not at the second
        // press.
        QTest::newRow("two quick taps") << std::optional(alt)
            << QList<Step>{mods(0, alt), mods(100, none), mods(200, alt), mods(300, none)} << QList<qint64>{300};
        // A completed pair is used up: the release at 400 starts a new pair instead of joining the
        // tap at 240, so reports come at 240 and 560.
        QTest::newRow("four quick taps are two double taps") << std::optional(alt)
            << QList<Step>{mods(0, alt), mods(80, none), mods(160, alt), mods(240, none),
                           mods(320, alt), mods(400, none), mods(480, alt), mods(560, none)}
            << QList<qint64>{240, 560};
        // The first hold lasts 300 ms and does not count, which leaves one short tap without a
        // partner.
        QTest::newRow("a long hold is not a tap") << std::optional(alt)
            << QList<Step>{mods(0, alt), mods(300, none), mods(400, alt), mods(450, none)} << QList<qint64>{};
        // From the first release at 100 to the second at 550 is 450 ms; the press in between comes
        // 400 ms after the first release.
        QTest::newRow("a gap of 0.45 s is too long") << std::optional(alt)
            << QList<Step>{mods(0, alt), mods(100, none), mods(500, alt), mods(550, none)} << QList<qint64>{};
        // A key during the hold means the modifier was used for a shortcut. The tap that follows
        // then stands alone.
        QTest::newRow("a key while held spoils the tap") << std::optional(alt)
            << QList<Step>{mods(0, alt), {50, Step::Key}, mods(100, none), mods(200, alt), mods(250, none)}
            << QList<qint64>{};
        QTest::newRow("a key between the taps spoils them") << std::optional(alt)
            << QList<Step>{mods(0, alt), mods(100, none), {150, Step::Key}, mods(200, alt), mods(250, none)}
            << QList<qint64>{};
        // The mouse press also leads to a press report, but this test compares just the double
        // taps.
        QTest::newRow("a mouse press between the taps spoils them") << std::optional(alt)
            << QList<Step>{mods(0, alt), mods(100, none), {150, Step::Down}, mods(200, alt), mods(250, none)}
            << QList<qint64>{};
        // Counted from 0 the hold would last 400 ms, too long by the row above that rejects 300.
        // It counts from 150, when Alt is held alone again, and those 250 ms are still a tap.
        QTest::newRow("with Shift pressed and let go while held, still a tap") << std::optional(alt)
            << QList<Step>{mods(0, alt), mods(50, alt | Mod::Shift), mods(150, alt), mods(400, none),
                           mods(500, alt), mods(550, none)}
            << QList<qint64>{550};
        // Alt goes up at 100 while Shift is still down, so that release does not count, and the
        // tap from 200 to 250 has no partner.
        QTest::newRow("with Shift still held at the release, no tap") << std::optional(alt)
            << QList<Step>{mods(0, alt), mods(50, alt | Mod::Shift), mods(100, Mods(Mod::Shift)), mods(120, none),
                           mods(200, alt), mods(250, none)}
            << QList<qint64>{};
        QTest::newRow("another modifier tapped twice") << std::optional(Mods(Mod::Control))
            << QList<Step>{mods(0, alt), mods(100, none), mods(200, alt), mods(300, none)} << QList<qint64>{};
        // Without a chosen modifier the detection is off, whatever is tapped.
        QTest::newRow("no chosen modifier") << std::optional<Mods>()
            << QList<Step>{mods(0, alt), mods(100, none), mods(200, alt), mods(300, none)} << QList<qint64>{};
    }

    void doubleTaps()
    {
        QFETCH(std::optional<Mods>, chosen);
        QFETCH(QList<Step>, steps);
        QFETCH(QList<qint64>, expected);
        Rig rig;
        // Set while the watcher is already running, so the choice has to take effect without a
        // restart.
        rig.watcher.setDoubleTapModifier(chosen);
        rig.play(steps);
        QCOMPARE(rig.doubleTaps, expected);
    }

    void wallClockChangesDoNotMatter()
    {
        Rig rig;
        rig.watcher.setDoubleTapModifier(Mods(Mod::Alt));
        rig.input.modifiers(Mod::Alt);
        rig.scheduler.advance(100);
        rig.input.modifiers({});
        // The wall clock jumps back an hour between the taps.
        rig.clock.setWall(rig.clock.now().addSecs(-3600));
        rig.scheduler.advance(100);
        rig.input.modifiers(Mod::Alt);
        rig.scheduler.advance(100);
        rig.input.modifiers({});
        QCOMPARE(rig.doubleTaps.size(), 1);
    }

    // The reports are expected at once, without advancing the scheduler, and in the order of the
    // input.
    void activityReports()
    {
        Rig rig;
        rig.input.key(9, InputMonitor::escapeKeySym);
        rig.input.scroll();
        rig.input.key(38, 'a');
        // Checked before the entries are read, because QCOMPARE leaves the test on a mismatch and
        // at() must not go past the end.
        QCOMPARE(rig.activity.size(), 3);
        QVERIFY(rig.activity.at(0).isEscape());
        QCOMPARE(rig.activity.at(1), SelectionWatcher::Activity::scroll());
        QCOMPARE(rig.activity.at(2), SelectionWatcher::Activity::key(38, 'a'));
        QVERIFY(!rig.activity.at(2).isEscape());
    }

    void startAndStop()
    {
        Rig rig;
        QVERIFY(rig.watcher.isRunning());
        // The rig has already started the watcher, so this second call must do nothing; the
        // monitor still counts one start.
        rig.watcher.start();
        QCOMPARE(rig.input.starts, 1);
        // Started twice, each press still reports once.
        rig.input.press({1, 1});
        // Just past the 45 ms of the press report. Listening twice would give two reports here.
        rig.scheduler.advance(50);
        QCOMPARE(rig.seen.size(), 1);
        rig.watcher.stop();
        QVERIFY(!rig.watcher.isRunning());
        QVERIFY(!rig.input.running);
        // Switching the fake on by hand lets it deliver input again, so the silence below is due
        // to the watcher and not to the fake.
        rig.input.running = true; // input that arrives after stop is not listened to
        rig.input.press({1, 1});
        rig.scheduler.advance(500);
        QCOMPARE(rig.seen.size(), 1);
    }

    // Builds its own objects, because Rig starts the watcher in its constructor, before startable
    // could be turned off.
    void inputThatCannotBeWatchedLeavesItStopped()
    {
        FakeClock clock;
        FakeTimerSource scheduler(clock);
        FakeInputMonitor input;
        input.startable = false;
        FakePasteboard pasteboard;
        SelectionWatcher watcher(input, pasteboard, scheduler, clock);
        watcher.start();
        QVERIFY(!watcher.isRunning());
        input.startable = true;
        // The failed attempt must not leave the watcher thinking it runs, or this second call
        // would do nothing.
        watcher.start();
        QVERIFY(watcher.isRunning());
    }
};

// The watcher is driven by fakes alone, so an application object without a GUI is enough.
QTEST_GUILESS_MAIN(TestSelectionWatcher)
#include "tst_selectionwatcher.moc"
