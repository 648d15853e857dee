/*
 * Drives a ClipboardWatcher with a fake clock, timer source and pasteboard, so polls happen at
 * exact milliseconds and no real clipboard is touched. The table-driven test plays timed steps and
 * compares what was reported and when; a second one holds reads back to see what happens between a
 * poll and its answer. A third checks by itself which contents count as concealed. Time moves only
 * through the scheduler's advance(), which shares its clock with the code that stamps the reports.
 */
#include "FakeClock.h"
#include "FakePasteboard.h"
#include "FakeTimerSource.h"
#include "capture/ClipboardWatcher.h"
#include "platform/OwnClipboard.h"

#include <QTest>

namespace {

// One action of a scenario. Times are absolute milliseconds on the fake clock, so the steps of a
// row must be in ascending order; two steps may share a time and then run in list order.
struct Step
{
    enum What { Start, Stop, Copy, CopyImage, CopyConcealed, CopyHinted, OwnWrite, Wants, DoesNotWant };
    qint64 at;
    What what;
    // Means something else per action: the copied text for Copy, CopyConcealed and OwnWrite, but
    // the value of the hint for CopyHinted. The other actions ignore it.
    QString text = {};
};

struct Report
{
    qint64 at;
    QString text;

    // QCOMPARE needs this to compare the lists. The time counts as well as the text, so a right
    // text reported at the wrong poll fails.
    friend bool operator==(const Report &, const Report &) = default;
};

} // namespace

// Must stay outside the unnamed namespace, since the macro specialises a template of Qt's.
Q_DECLARE_METATYPE(Step)

class TestClipboardWatcher : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The expected times follow from polls every 350 ms counted from start(): a copy at 100 is
    // reported at 350, one at 800 at the third poll, 1050. Changing the interval means working out
    // these numbers again.
    void reports_data()
    {
        QTest::addColumn<QList<Step>>("steps");
        QTest::addColumn<QList<Report>>("expected");

        QTest::newRow("a copy is reported at the next poll")
            << QList<Step>{{0, Step::Start}, {100, Step::Copy, "one"}} << QList<Report>{{350, "one"}};
        // What is on the clipboard at start() is the baseline; only changes after it count.
        QTest::newRow("a copy made while stopped is never reported")
            << QList<Step>{{0, Step::Copy, "before"}, {10, Step::Start}} << QList<Report>{};
        // The second start() takes a new baseline and begins a new count of polls: 300 + 350 =
        // 650, not 700 as the first start would give.
        QTest::newRow("a copy made between stop and start is never reported")
            << QList<Step>{{0, Step::Start}, {100, Step::Stop}, {200, Step::Copy, "meanwhile"}, {300, Step::Start},
                           {400, Step::Copy, "after"}}
            << QList<Report>{{650, "after"}};
        QTest::newRow("two copies within one interval: once, the second")
            << QList<Step>{{0, Step::Start}, {100, Step::Copy, "first"}, {200, Step::Copy, "second"}}
            << QList<Report>{{350, "second"}};
        // The poll at 350 uses up the image's change without a report, and the watcher still
        // notices the text that follows.
        QTest::newRow("an image is not reported, and not again later")
            << QList<Step>{{0, Step::Start}, {100, Step::CopyImage}, {800, Step::Copy, "text"}}
            << QList<Report>{{1050, "text"}};
        QTest::newRow("concealed contents are never read")
            << QList<Step>{{0, Step::Start}, {100, Step::CopyConcealed, "hunter2"}} << QList<Report>{};
        QTest::newRow("a password manager's secret hint is never read")
            << QList<Step>{{0, Step::Start}, {100, Step::CopyHinted, "secret"}} << QList<Report>{};
        QTest::newRow("the program's own writes are never reported")
            << QList<Step>{{0, Step::Start}, {100, Step::OwnWrite, "answer text"}, {800, Step::Copy, "user"}}
            << QList<Report>{{1050, "user"}};
        // A second start() that began afresh would either take "kept" as its baseline and lose it,
        // or move the poll from 350 to 550.
        QTest::newRow("start while polling changes nothing")
            << QList<Step>{{0, Step::Start}, {100, Step::Copy, "kept"}, {200, Step::Start}} << QList<Report>{{350, "kept"}};
        // Polling keeps its rhythm while copies are not wanted: "wanted" comes at 700, the second
        // poll since 0, and not at 850, which is 350 after Wants.
        QTest::newRow("copies are not reported while not wanted, and not later either")
            << QList<Step>{{0, Step::Start}, {0, Step::DoesNotWant}, {100, Step::Copy, "unwanted"}, {500, Step::Wants},
                           {600, Step::Copy, "wanted"}}
            << QList<Report>{{700, "wanted"}};
    }

    void reports()
    {
        QFETCH(QList<Step>, steps);
        QFETCH(QList<Report>, expected);

        FakeClock clock;
        FakeTimerSource scheduler(clock);
        FakePasteboard pasteboard;
        OwnClipboard own(pasteboard, clock);
        ClipboardWatcher watcher(pasteboard, scheduler);
        // Links the watcher to OwnClipboard by change count. Both work on the same pasteboard, so
        // without this hook an own write would look like a user's copy.
        watcher.isOwnChange = [&own](qint64 count) { return own.isOwnChange(count); };
        QList<Report> reports;
        watcher.onCopy = [&](const QString &text) { reports.append({clock.monotonicMs(), text}); };

        for (const Step &step : steps) {
            // Turns the absolute time into a distance from now. Polls that fall due on the way run
            // with the clock at their own time, which is why a report can carry 350 although the
            // next step is at 800.
            scheduler.advance(step.at - clock.monotonicMs());
            switch (step.what) {
            case Step::Start: watcher.start(); break;
            case Step::Stop: watcher.stop(); break;
            case Step::Copy: pasteboard.copyText(step.text); break;
            case Step::CopyImage: pasteboard.copy({{QStringLiteral("image/png"), QByteArray("\x89PNG")}}); break;
            case Step::CopyConcealed:
                pasteboard.copy({{QStringLiteral("text/plain"), step.text.toUtf8()},
                                 {QStringLiteral("org.nspasteboard.ConcealedType"), QByteArray()}});
                break;
            case Step::CopyHinted:
                // The text itself is a fixed "pw"; the step's text goes into the hint, whose value
                // is what is being tested.
                pasteboard.copy({{QStringLiteral("text/plain"), QByteArray("pw")},
                                 {QStringLiteral("x-kde-passwordManagerHint"), step.text.toUtf8()}});
                break;
            case Step::OwnWrite: own.setText(step.text); break;
            case Step::Wants: watcher.setWantsEveryCopy(true); break;
            case Step::DoesNotWant: watcher.setWantsEveryCopy(false); break;
            }
        }
        // Longer than four intervals (1400 ms), so a copy from the last step gets its poll and a
        // repeated report would show up too.
        scheduler.advance(1500);
        QCOMPARE(reports, expected);
    }

    // The text is read away from the main thread: what happens while it is on its way.
    void readsOnTheirWay()
    {
        FakeClock clock;
        FakeTimerSource scheduler(clock);
        FakePasteboard pasteboard;
        // Reads now wait in pendingReads until finishReads(), which lets the test act between the
        // poll that asks for the text and the arrival of the text.
        pasteboard.deferReads = true;
        ClipboardWatcher watcher(pasteboard, scheduler);
        QStringList reports;
        watcher.onCopy = [&reports](const QString &text) { reports << text; };
        watcher.start();

        // A second copy while the first is read: the first is dropped, the second
        // read at a later poll.
        pasteboard.copyText(QStringLiteral("first"));
        scheduler.advance(ClipboardWatcher::intervalMs);
        QCOMPARE(pasteboard.pendingReads.size(), 1);
        pasteboard.copyText(QStringLiteral("second"));
        scheduler.advance(ClipboardWatcher::intervalMs);
        QCOMPARE(pasteboard.pendingReads.size(), 1); // one read at a time
        pasteboard.finishReads();
        QCOMPARE(reports, QStringList());
        scheduler.advance(ClipboardWatcher::intervalMs);
        pasteboard.finishReads();
        QCOMPARE(reports, QStringList{QStringLiteral("second")});

        // An owner that never answers: nothing reported, and the next copy still is.
        pasteboard.ownerSilent = true;
        // The silent owner must cover both the poll that starts the read and finishReads() that
        // ends it. The watcher has to be free again afterwards, or its rule of one read at a time
        // would block "after" for good.
        pasteboard.copyText(QStringLiteral("hung"));
        scheduler.advance(ClipboardWatcher::intervalMs);
        pasteboard.finishReads();
        pasteboard.ownerSilent = false;
        pasteboard.copyText(QStringLiteral("after"));
        scheduler.advance(ClipboardWatcher::intervalMs);
        pasteboard.finishReads();
        QCOMPARE(reports, (QStringList{QStringLiteral("second"), QStringLiteral("after")}));

        // Stopped while a read is on its way: nothing comes of it.
        pasteboard.copyText(QStringLiteral("stopped"));
        scheduler.advance(ClipboardWatcher::intervalMs);
        watcher.stop();
        pasteboard.finishReads();
        // Still just "second" and "after": a read that finishes after stop() must not reach
        // onCopy.
        QCOMPARE(reports.size(), 2);
    }

    // Each marker sits beside ordinary text/plain, so having text does not make contents readable.
    // For the KDE hint the value decides, not its presence: "secret" conceals, "none" does not.
    void concealedTest_data()
    {
        QTest::addColumn<Pasteboard::Snapshot>("contents");
        QTest::addColumn<bool>("concealed");
        const QString text = QStringLiteral("text/plain");
        QTest::newRow("plain text") << Pasteboard::Snapshot{{text, "a"}} << false;
        QTest::newRow("concealed type") << Pasteboard::Snapshot{{text, "a"}, {"org.nspasteboard.ConcealedType", ""}} << true;
        QTest::newRow("transient type") << Pasteboard::Snapshot{{text, "a"}, {"org.nspasteboard.TransientType", ""}} << true;
        QTest::newRow("KDE hint: secret") << Pasteboard::Snapshot{{text, "a"}, {"x-kde-passwordManagerHint", "secret"}} << true;
        QTest::newRow("KDE hint: something else") << Pasteboard::Snapshot{{text, "a"}, {"x-kde-passwordManagerHint", "none"}} << false;
        QTest::newRow("empty") << Pasteboard::Snapshot{} << false;
    }

    void concealedTest()
    {
        QFETCH(Pasteboard::Snapshot, contents);
        QFETCH(bool, concealed);
        FakePasteboard pasteboard;
        pasteboard.copy(contents);
        QCOMPARE(pasteboard.isConcealed(), concealed);
    }
};

// Runs without a GUI application, which is enough because the pasteboard is a fake.
QTEST_GUILESS_MAIN(TestClipboardWatcher)
#include "tst_clipboardwatcher.moc"
