// The copy route and the late-copy rule on a real X server, against clipboard owners
// of our own (tests/support/fixtures/fake-clipboard-owner.cpp): one that never
// answers, one that offers forty targets of 20 MB each, and a program that takes the
// clipboard while a late copy is still being watched for.
#include "FakeAccessibility.h"
#include "FakeClock.h"
#include "FakeFrontmostApp.h"
#include "FakeKeySender.h"
#include "capture/ClipboardWatcher.h"
#include "capture/SelectionReader.h"
#include "platform/OwnClipboard.h"
#include "platform/QtPasteboard.h"
#include "platform/X11Connection.h"

#include <QClipboard>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QProcess>
#include <QTest>
#include <QTimer>

using Outcome = SelectionReader::Outcome;

namespace {

// The application the route is told it reads: no accessibility, its window active.
constexpr qint64 readPid = 4242;

// The longest wait between two firings of a 5 ms timer on the main thread while
// `running` holds.
qint64 longestMainThreadGap(const std::function<bool()> &running)
{
    QElapsedTimer sinceLast;
    sinceLast.start();
    qint64 longest = 0;
    QTimer beat;
    QObject::connect(&beat, &QTimer::timeout, [&] {
        longest = qMax(longest, sinceLast.restart());
    });
    beat.start(5);
    QElapsedTimer waited;
    waited.start();
    while (running() && waited.elapsed() < 20000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    return qMax(longest, sinceLast.elapsed());
}

} // namespace

class TestCopyRouteX11 : public QObject
{
    Q_OBJECT

    std::unique_ptr<X11Connection> m_x11;
    QList<QProcess *> m_owners;

    // Starts a clipboard owner and waits until it owns the clipboard.
    QProcess *owner(const QStringList &arguments)
    {
        auto *process = new QProcess(this);
        m_owners << process;
        process->start(QStringLiteral(BRINDLARK_FAKE_CLIPBOARD_OWNER), arguments);
        if (!process->waitForStarted(5000))
            return nullptr;
        return process;
    }
    static bool ready(QProcess *process)
    {
        QElapsedTimer waited;
        waited.start();
        while (!process->canReadLine() && waited.elapsed() < 10000)
            process->waitForReadyRead(100);
        return process->readLine().trimmed() == "ready";
    }

    std::optional<qint64> clipboardOwner() { return m_x11->selectionOwnerPid(m_x11->atom("CLIPBOARD")); }

private Q_SLOTS:
    void initTestCase()
    {
        m_x11 = X11Connection::open();
        QVERIFY2(m_x11, "no X display");
    }

    void cleanup()
    {
        for (QProcess *process : std::as_const(m_owners)) {
            process->kill();
            process->waitForFinished(3000);
            delete process;
        }
        m_owners.clear();
    }

    void anOwnerThatCannotAnswerInTimeNeverStallsTheWindows_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("an owner that never answers") << QStringList{"--silent"};
        QTest::newRow("forty targets of 20 MB each") << QStringList{"--large"};
    }

    void anOwnerThatCannotAnswerInTimeNeverStallsTheWindows()
    {
        QFETCH(QStringList, arguments);
        QtPasteboard pasteboard(m_x11.get());
        OwnClipboard own(pasteboard);
        FakeAccessibility ax;
        FakeKeySender keys;
        FakeFrontmostApp frontmost;
        // The application read is this process, which holds a selection of its own: the
        // sign that there is something to copy.
        const qint64 selectingPid = QCoreApplication::applicationPid();
        frontmost.info = FrontmostApp::Info{selectingPid, "org.example.Editor", "Editor", "Editor", false};
        SelectionReader reader({ax, pasteboard, own, keys, frontmost});
        QGuiApplication::clipboard()->setText(QStringLiteral("selected words"), QClipboard::Selection);
        QTRY_COMPARE(pasteboard.selectionOwner().pid, std::optional<qint64>(selectingPid));

        QProcess *process = owner(arguments);
        QVERIFY(process && ready(process));
        QTRY_COMPARE(clipboardOwner(), std::optional<qint64>(process->processId()));

        SelectionReader::Options options;
        options.allowClipboard = true;
        options.skipAccessibility = true;
        // A loaded machine may hold up the main thread now and then by itself; a
        // route that waited on the owner there would stall it for the whole
        // deadline every time.
        QList<qint64> gaps;
        for (int attempt = 0; attempt < 3 && (gaps.isEmpty() || gaps.last() > 50); ++attempt) {
            std::optional<Outcome> outcome;
            QElapsedTimer took;
            took.start();
            reader.read(selectingPid, options, [&outcome](const Outcome &o) { outcome = o; });
            gaps << longestMainThreadGap([&outcome] { return !outcome.has_value(); });
            QVERIFY(outcome.has_value());
            QCOMPARE(int(outcome->kind), int(Outcome::Kind::Unknown));
            // One deadline for the whole snapshot, with room for a busy machine.
            QVERIFY2(took.elapsed() < CopyRoute::readDeadlineMs + 1500, qPrintable(QString::number(took.elapsed())));
            QVERIFY2(gaps.last() < 500, qPrintable(QStringLiteral("main thread stalled %1 ms").arg(gaps.last())));
        }
        QStringList shown;
        for (const qint64 gap : std::as_const(gaps))
            shown << QString::number(gap);
        QVERIFY2(gaps.last() <= 50, qPrintable(QStringLiteral("main thread gaps of %1 ms").arg(shown.join(", "))));
        // Given up before any key: nothing typed, nothing written, the owner keeps the clipboard.
        QCOMPARE(keys.modifierWaits, 0);
        QCOMPARE(keys.copiesSent, 0);
        QCOMPARE(own.ownChangeCount(), -1);
        QCOMPARE(clipboardOwner(), std::optional<qint64>(process->processId()));
    }

    void theClipboardWatcherNeverWaitsOnASilentOwner()
    {
        QtPasteboard pasteboard(m_x11.get());
        ClipboardWatcher watcher(pasteboard);
        QStringList seen;
        watcher.onCopy = [&seen](const QString &text) { seen << text; };
        watcher.start();

        QList<qint64> gaps;
        for (int attempt = 0; attempt < 3 && (gaps.isEmpty() || gaps.last() > 50); ++attempt) {
            // Each owner is a new change: a poll notices it and asks for its text.
            QProcess *process = owner({"--silent"});
            QVERIFY(process && ready(process));
            QElapsedTimer since;
            since.start();
            const qint64 enough = ClipboardWatcher::intervalMs + ClipboardWatcher::readDeadlineMs + 300;
            gaps << longestMainThreadGap([&since, enough] { return since.elapsed() < enough; });
            QVERIFY2(gaps.last() < 500, qPrintable(QStringLiteral("main thread stalled %1 ms").arg(gaps.last())));
        }
        QVERIFY2(gaps.last() <= 50, qPrintable(QStringLiteral("main thread gaps up to %1 ms").arg(gaps.last())));
        QCOMPARE(seen, QStringList());
    }

    void readsAnotherProgramsClipboard()
    {
        QtPasteboard pasteboard(m_x11.get());
        QProcess *process = owner({"--text", "grüne Blätter"});
        QVERIFY(process && ready(process));
        const Pasteboard::Reading reading =
            pasteboard.read(Pasteboard::Source::Clipboard, Pasteboard::Want::Everything, QDeadlineTimer(5000));
        QCOMPARE(int(reading.status), int(Pasteboard::Reading::Status::Read));
        QCOMPARE(reading.contents, (Pasteboard::Snapshot{{QStringLiteral("text/plain"), QByteArray("grüne Blätter")}}));
        QCOMPARE(Pasteboard::textOf(pasteboard.read(Pasteboard::Source::Clipboard, Pasteboard::Want::Text,
                                                    QDeadlineTimer(5000))),
                 std::optional<QString>(QStringLiteral("grüne Blätter")));
    }

    void aLateCopyIsUndoneOnlyWhenTheApplicationMadeIt_data()
    {
        QTest::addColumn<bool>("byTheApplication");
        QTest::newRow("the application read copies late") << true;
        QTest::newRow("a second program copies in that second") << false;
    }

    void aLateCopyIsUndoneOnlyWhenTheApplicationMadeIt()
    {
        QFETCH(bool, byTheApplication);
        QtPasteboard pasteboard(m_x11.get());
        // The grace second never runs out here: who copied is what is tested.
        FakeClock clock;
        OwnClipboard own(pasteboard, clock);
        ClipboardWatcher watcher(pasteboard);
        watcher.isOwnChange = [&own](qint64 count) { return own.isOwnChange(count); };
        QStringList seen;
        watcher.onCopy = [&seen](const QString &text) { seen << text; };

        // Taken again until the toolkit's idea of the server time has caught up with
        // the last owner's claim.
        QTRY_VERIFY_WITH_TIMEOUT((own.setText(QStringLiteral("the user's clipboard")),
                                  clipboardOwner() == QCoreApplication::applicationPid()),
                                 5000);
        watcher.start();

        // The program that copies takes the clipboard a moment after it starts, so
        // its process is known first.
        QProcess *process = owner({"--text", "copied late", "--delay", "300"});
        QVERIFY(process);
        const qint64 countBefore = pasteboard.changeCount();
        own.expectCopy(countBefore, {{QStringLiteral("text/plain"), "the user's clipboard"}},
                       byTheApplication ? process->processId() : readPid);
        own.endExpectedCopy(false);
        QVERIFY(ready(process));

        if (byTheApplication) {
            // Put back, and as the program's own change never reported.
            QTRY_COMPARE_WITH_TIMEOUT(clipboardOwner(), std::optional<qint64>(QCoreApplication::applicationPid()), 5000);
            QCOMPARE(pasteboard.text(), std::optional<QString>(QStringLiteral("the user's clipboard")));
            QTest::qWait(2 * ClipboardWatcher::intervalMs);
            QCOMPARE(seen, QStringList());
        } else {
            // The user's new copy stays and is seen.
            QTRY_COMPARE_WITH_TIMEOUT(seen, QStringList{QStringLiteral("copied late")}, 5000);
            QCOMPARE(clipboardOwner(), std::optional<qint64>(process->processId()));
        }
    }

    // A selection made before the program started still names its owner, so the
    // application that made it is not taken for one with nothing selected; it is
    // never taken for a selection just made.
    void aSelectionMadeBeforeTheStartHasItsOwner()
    {
        auto *process = new QProcess(this);
        m_owners << process;
        process->start(QStringLiteral("xclip"), {"-quiet", "-selection", "primary"});
        QVERIFY2(process->waitForStarted(5000), "xclip did not start");
        process->write("selected before the start");
        process->closeWriteChannel();
        QTRY_COMPARE_WITH_TIMEOUT(m_x11->selectionOwnerPid(XCB_ATOM_PRIMARY),
                                  std::optional<qint64>(process->processId()), 5000);

        const std::unique_ptr<X11Connection> started = X11Connection::open();
        QVERIFY(started);
        QtPasteboard pasteboard(started.get());
        const Pasteboard::SelectionOwner owner = pasteboard.selectionOwner();
        QCOMPARE(owner.pid, std::optional<qint64>(process->processId()));
        QVERIFY(!owner.fresh);
    }
};

QTEST_MAIN(TestCopyRouteX11)
#include "tst_copyroute_x11.moc"
