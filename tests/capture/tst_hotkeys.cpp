/*
 * Checks how a hot key registry runs actions on press, repeats them while a key is held and stops
 * again, with a simulated clock, timers and key grabber in place of real time and a keyboard. A
 * test makes the grabber report a press, release or lost grab, turns the event loop so that the
 * registry hears of it, then advances the simulated time so that due repeats run. The table-driven
 * test plays timed scripts against a fixture that records each run with its time; the others cover
 * registration, refusal, loss and destruction.
 */
#include "FakeClock.h"
#include "FakeHotKeyGrabber.h"
#include "FakeTimerSource.h"
#include "LogCapture.h"
#include "capture/HotKeys.h"

#include <QCoreApplication>
#include <QTest>

namespace {

constexpr quint32 controlOption = HotKeyModifier::Control | HotKeyModifier::Option;

// The repeating ids are 10 and 11, and the first one shows up as "shortcut 10" in the log line of
// the lost grab test.
enum : quint32 { scrollDown = 10, scrollUp = 11, next = 12 };

// One step of a script: at a time after the start, something happens.
struct Step
{
    enum Kind { Press, Release, LetGoModifiers, Unregister };
    // Counted from the clock's zero. Steps must be in time order, because the script loop advances
    // by the difference to the current time.
    qint64 atMs;
    Kind kind;
    // Stays 0 for LetGoModifiers, which concerns no particular key.
    quint32 id = 0;
};

// One run of an action: which hot key, and when.
using Run = QPair<quint32, qint64>;

// The count includes the run made by the press itself: every(scrollUp, 450, 300, 4) gives runs at
// 450, 750, 1050 and 1350 ms.
QList<Run> every(quint32 id, qint64 fromMs, qint64 stepMs, int count)
{
    QList<Run> runs;
    for (int i = 0; i < count; ++i)
        runs.append({id, fromMs + i * stepMs});
    return runs;
}

} // namespace

class TestHotKeys : public QObject
{
    Q_OBJECT

    struct Fixture
    {
        // Declaration order matters here: the registry takes references to the grabber and the
        // timers, so they are built before it and destroyed after it, when it still gives its
        // grabs up.
        FakeClock clock;
        FakeTimerSource timers{clock};
        FakeHotKeyGrabber grabber;
        HotKeys keys{grabber, timers};
        QList<Run> runs;

        Fixture()
        {
            for (const auto &[id, key, repeats] : {std::tuple{scrollDown, Qt::Key_Down, true},
                                                   std::tuple{scrollUp, Qt::Key_Up, true},
                                                   std::tuple{next, Qt::Key_Right, false}}) {
                // An ordinary copy for the lambda, since structured bindings cannot be captured
                // before C++20.
                const quint32 hotKey = id;
                // The action keeps this fixture's address, so a Fixture must stay where it was
                // built.
                keys.registerKey(hotKey, key, controlOption, repeats,
                                 [this, hotKey] { runs.append({hotKey, clock.monotonicMs()}); });
            }
        }

        // The grabber's reports reach the registry on the next turn of the event loop.
        void deliver() { QCoreApplication::processEvents(); }
    };

private Q_SLOTS:
    void repeat_data()
    {
        QTest::addColumn<QList<Step>>("script");
        QTest::addColumn<qint64>("endMs");
        QTest::addColumn<QList<Run>>("expected");

        QTest::newRow("a key that does not repeat runs once; its release does nothing")
            << QList<Step>{{0, Step::Press, next}, {100, Step::Release, next}} << qint64(3000)
            << QList<Run>{{next, 0}};
        QTest::newRow("held 1 s: at once, then at 0.3, 0.6 and 0.9 s")
            << QList<Step>{{0, Step::Press, scrollDown}, {1000, Step::Release, scrollDown}} << qint64(3000)
            << every(scrollDown, 0, 300, 4);
        // The press plus 60 ticks of 300 ms make 61 runs, ending at 18000 ms. The release comes
        // only at 20000 ms, so it is the limit on repeating that ends them.
        QTest::newRow("held 20 s: 61 runs in all, the last 18 s after the press")
            << QList<Step>{{0, Step::Press, scrollDown}, {20000, Step::Release, scrollDown}} << qint64(21000)
            << every(scrollDown, 0, 300, 61);
        // The tick at 600 ms finds the modifiers gone and runs nothing, which leaves the runs at 0
        // and 300 ms.
        QTest::newRow("modifiers let go while the key stays down: stops at the next tick")
            << QList<Step>{{0, Step::Press, scrollDown}, {450, Step::LetGoModifiers}, {2000, Step::Release, scrollDown}}
            << qint64(3000) << every(scrollDown, 0, 300, 2);
        // The second press starts its own rhythm at 450 ms, and the first key's tick due at 600 ms
        // never runs.
        QTest::newRow("another repeating key takes over; the first key's release does not stop it")
            << QList<Step>{{0, Step::Press, scrollDown},
                           {450, Step::Press, scrollUp},
                           {700, Step::Release, scrollDown},
                           {1400, Step::Release, scrollUp}}
            << qint64(3000) << every(scrollDown, 0, 300, 2) + every(scrollUp, 450, 300, 4);
        // The repetition keeps its rhythm: the ticks stay at 600 and 900 ms, not shifted by the
        // press at 450 ms.
        QTest::newRow("a key without repeat pressed meanwhile leaves the repetition running")
            << QList<Step>{{0, Step::Press, scrollDown}, {450, Step::Press, next}, {500, Step::Release, next},
                           {1000, Step::Release, scrollDown}}
            << qint64(3000)
            << QList<Run>{{scrollDown, 0}, {scrollDown, 300}, {next, 450}, {scrollDown, 600}, {scrollDown, 900}};
        QTest::newRow("unregistering the held key stops the repetition")
            << QList<Step>{{0, Step::Press, scrollDown}, {450, Step::Unregister, scrollDown}} << qint64(3000)
            << every(scrollDown, 0, 300, 2);
        QTest::newRow("unregistering another key does not")
            << QList<Step>{{0, Step::Press, scrollDown}, {450, Step::Unregister, scrollUp},
                           {1000, Step::Release, scrollDown}}
            << qint64(3000) << every(scrollDown, 0, 300, 4);
        QTest::newRow("a press of an unregistered id does nothing")
            << QList<Step>{{0, Step::Press, 99}, {500, Step::Release, 99}} << qint64(1000) << QList<Run>{};
    }

    void repeat()
    {
        QFETCH(QList<Step>, script);
        QFETCH(qint64, endMs);
        QFETCH(QList<Run>, expected);

        Fixture f;
        for (const Step &step : script) {
            f.timers.advance(step.atMs - f.clock.monotonicMs());
            switch (step.kind) {
            case Step::Press:
                f.grabber.press(step.id);
                break;
            case Step::Release:
                f.grabber.release(step.id);
                break;
            case Step::LetGoModifiers:
                // Nothing is reported for this change; the registry can notice it only by asking
                // at its next tick.
                f.grabber.held = 0;
                break;
            case Step::Unregister:
                f.keys.unregister({step.id});
                break;
            }
            // Delivered before time moves on, so that a press is recorded at its own step's time.
            f.deliver();
        }
        // Runs on past the last step, so that a repetition which failed to stop would add
        // unexpected runs.
        f.timers.advance(endMs - f.clock.monotonicMs());

        QCOMPARE(f.runs, expected);
        // Matching runs are not enough: no key may still count as held, and no timer may be left
        // active.
        QVERIFY(!f.keys.held().has_value());
        QCOMPARE(f.timers.activeCount(), 0);
    }

    void moreModifiersHeldDoNotStopTheRepetition()
    {
        Fixture f;
        f.grabber.press(scrollDown);
        f.deliver();
        f.grabber.held |= HotKeyModifier::Shift;
        f.timers.advance(650);
        // The press, then the ticks at 300 and 600 ms; an added Shift does not count as letting
        // go.
        QCOMPARE(f.runs.size(), 3);
    }

    void registeringAnIdAgainReplacesIt()
    {
        Fixture f;
        int first = 0;
        int second = 0;
        f.keys.registerKey(3, Qt::Key_N, controlOption, false, [&] { ++first; });
        f.keys.registerKey(3, Qt::Key_M, HotKeyModifier::Control, false, [&] { ++second; });

        QCOMPARE(f.grabber.grabs.value(3), (HotKeyGrabber::Combination{Qt::Key_M, HotKeyModifier::Control}));
        // The old combination is given up exactly once before the id stands for the new one.
        QCOMPARE(f.grabber.ungrabCalls.count(3), 1);
        QCOMPARE(f.keys.registeredIds().count(3), 1);
        f.grabber.press(3);
        f.deliver();
        QCOMPARE(first, 0);
        QCOMPARE(second, 1);
    }

    void aRefusedKeyIsLoggedAndTheOthersWork()
    {
        LogCapture log;
        FakeClock clock;
        FakeTimerSource timers(clock);
        FakeHotKeyGrabber grabber;
        // Set before registering, because the refusal is the answer to the grab request; status 10
        // then appears in the log line.
        grabber.refusals.insert({Qt::Key_G, controlOption}, 10);
        HotKeys keys(grabber, timers);
        int sends = 0;
        int toggles = 0;
        keys.registerKey(1, Qt::Key_G, controlOption, false, [&] { ++sends; });
        keys.registerKey(6, Qt::Key_B, controlOption, false, [&] { ++toggles; });

        QVERIFY(!keys.isRegistered(1));
        QVERIFY(keys.isRegistered(6));
        QCOMPARE(log.texts(), QStringList{QStringLiteral("shortcut 1 could not be registered (status 10)")});
        QCOMPARE(log.lines().first().level, Logger::Level::Error);
        // A press reported for the refused id must still run nothing.
        grabber.press(1);
        grabber.press(6);
        QCoreApplication::processEvents();
        QCOMPARE(sends, 0);
        QCOMPARE(toggles, 1);
    }

    void aGrabLostAfterAMappingChangeUnregistersTheKey()
    {
        LogCapture log;
        Fixture f;
        f.grabber.press(scrollDown);
        f.deliver();
        f.grabber.lose(scrollDown, HotKeyGrabber::UnknownKey);
        f.deliver();
        f.timers.advance(1000);

        QVERIFY(!f.keys.isRegistered(scrollDown));
        // Only the press ran: the 1000 ms that followed would otherwise have added runs at 300,
        // 600 and 900 ms.
        QCOMPARE(f.runs.size(), 1);
        QVERIFY(log.contains(QStringLiteral("shortcut 10 could not be registered (status -2)")));
    }

    void anActionMayUnregisterItself()
    {
        Fixture f;
        // Replaces the fixture's action for this id. The registration is removed while its own
        // action is running, and no repetition may remain afterwards.
        f.keys.registerKey(scrollDown, Qt::Key_Down, controlOption, true, [&] { f.keys.unregister({scrollDown}); });
        f.grabber.grabs.insert(scrollDown, {Qt::Key_Down, controlOption}); // keep the fake's modifiers for the press
        f.grabber.press(scrollDown);
        f.deliver();
        QVERIFY(!f.keys.held().has_value());
        QCOMPARE(f.timers.activeCount(), 0);
    }

    void pressTimestampIsKept()
    {
        Fixture f;
        f.grabber.press(next, 123456);
        f.deliver();
        QCOMPARE(f.keys.lastPressTimestamp(), 123456u);
    }

    void destroyingTheRegistryGivesEveryGrabUp()
    {
        FakeClock clock;
        FakeTimerSource timers(clock);
        FakeHotKeyGrabber grabber;
        {
            // The inner scope ends the registry's life while the grabber is still there to be
            // inspected.
            HotKeys keys(grabber, timers);
            keys.registerKey(1, Qt::Key_G, controlOption, false, {});
            keys.registerKey(5, Qt::Key_T, controlOption, false, {});
        }
        QVERIFY(grabber.grabs.isEmpty());
    }
};

// Needs no display, but still creates the QCoreApplication whose event loop carries the grabber's
// reports.
QTEST_GUILESS_MAIN(TestHotKeys)
#include "tst_hotkeys.moc"
