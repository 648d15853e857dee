// The adapters that let the controller drive the real capture objects: reports
// reach the controller's callbacks and its calls reach the objects.
#include "FakeClock.h"
#include "FakeHotKeyGrabber.h"
#include "FakeInputMonitor.h"
#include "FakePasteboard.h"
#include "FakeTimerSource.h"

#include "app/ClipboardWatcherAdapter.h"
#include "app/HotKeysAdapter.h"
#include "app/SelectionWatcherAdapter.h"
#include "capture/ClipboardWatcher.h"
#include "capture/HotKeys.h"

#include <QtTest>

class TestCaptureAdapters : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void hotKeys();
    void selectionWatcher();
    void clipboardWatcher();
};

void TestCaptureAdapters::hotKeys()
{
    FakeClock clock;
    FakeTimerSource timers(clock);
    FakeHotKeyGrabber grabber;
    HotKeys registry(grabber, timers);
    HotKeysAdapter adapter(registry);

    int presses = 0;
    adapter.registerKey(1, Qt::Key_G, HotKeyModifier::Control | HotKeyModifier::Option, false, [&] { ++presses; });
    QVERIFY(adapter.isRegistered(1));
    QCOMPARE(grabber.grabs.value(1).key, int(Qt::Key_G));
    grabber.press(1);
    QCoreApplication::processEvents();
    QCOMPARE(presses, 1);

    adapter.unregister({1, 7});
    QVERIFY(!adapter.isRegistered(1));
    QVERIFY(!grabber.grabs.contains(1));
}

void TestCaptureAdapters::selectionWatcher()
{
    FakeClock clock;
    FakeTimerSource timers(clock);
    FakeInputMonitor input;
    FakePasteboard pasteboard;
    SelectionWatcher watcher(input, pasteboard, timers, clock);
    SelectionWatcherAdapter adapter(watcher);

    QList<SelectionWatcher::Trigger::Kind> triggers;
    int activities = 0;
    adapter.onTrigger = [&](const SelectionWatcher::Trigger &trigger) { triggers << trigger.kind; };
    adapter.onActivity = [&](const SelectionWatcher::Activity &) { ++activities; };

    adapter.start();
    QVERIFY(adapter.isRunning());
    input.press({10, 10});
    input.release({200, 10});
    timers.advance(1000);
    input.scroll();
    QCOMPARE(triggers, (QList<SelectionWatcher::Trigger::Kind>{SelectionWatcher::Trigger::Kind::Press,
                                                               SelectionWatcher::Trigger::Kind::Gesture}));
    QCOMPARE(activities, 1);

    adapter.setDoubleTapModifier(InputMonitor::Modifiers(InputMonitor::Modifier::Super));
    QCOMPARE(adapter.doubleTapModifier(), InputMonitor::Modifiers(InputMonitor::Modifier::Super));
    adapter.stop();
    QVERIFY(!adapter.isRunning());
}

void TestCaptureAdapters::clipboardWatcher()
{
    FakeClock clock;
    FakeTimerSource timers(clock);
    FakePasteboard pasteboard;
    ClipboardWatcher watcher(pasteboard, timers);
    ClipboardWatcherAdapter adapter(watcher);

    QStringList copies;
    adapter.onCopy = [&](const QString &text) { copies << text; };
    adapter.start();
    QVERIFY(adapter.isRunning());

    // Without a test installed nothing is the program's own.
    pasteboard.copyText(QStringLiteral("first"));
    timers.advance(ClipboardWatcher::intervalMs);
    // With one, the changes it claims are not reported.
    qint64 claimed = -1;
    adapter.isOwnChange = [&](qint64 count) { return count <= claimed; };
    claimed = pasteboard.changeCount() + 1;
    pasteboard.copyText(QStringLiteral("own"));
    timers.advance(ClipboardWatcher::intervalMs);
    pasteboard.copyText(QStringLiteral("second"));
    timers.advance(ClipboardWatcher::intervalMs);
    adapter.setWantsEveryCopy(false);
    QVERIFY(!adapter.wantsEveryCopy());
    pasteboard.copyText(QStringLiteral("unwanted"));
    timers.advance(ClipboardWatcher::intervalMs);
    QCOMPARE(copies, (QStringList{QStringLiteral("first"), QStringLiteral("second")}));

    adapter.stop();
    QVERIFY(!adapter.isRunning());
}

QTEST_GUILESS_MAIN(TestCaptureAdapters)
#include "tst_captureadapters.moc"
