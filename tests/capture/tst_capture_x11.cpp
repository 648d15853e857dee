#include "FakeKeySender.h"
#include "XTestDriver.h"
#include "capture/SelectionReader.h"
#include "capture/SelectionWatcher.h"
#include "platform/AppIdentity.h"
#include "platform/AtspiBackend.h"
#include "platform/OwnClipboard.h"
#include "platform/QtPasteboard.h"
#include "platform/X11Connection.h"
#include "platform/X11FrontmostApp.h"
#include "platform/XInputMonitor.h"
#include "platform/XTestKeySender.h"

#include <QGuiApplication>
#include <QProcess>
#include <QStyleHints>
#include <QTest>
#include <QWidget>

using Trigger = SelectionWatcher::Trigger;
using Outcome = SelectionReader::Outcome;

namespace {

constexpr xcb_keysym_t escapeSym = 0xff1b;
constexpr xcb_keysym_t altSym = 0xffe9;

QString describe(const QList<Trigger> &triggers)
{
    QStringList parts;
    for (const Trigger &t : triggers) {
        const char *kind = t.kind == Trigger::Kind::Press ? "press" : t.kind == Trigger::Kind::Click ? "click" : "gesture";
        const QString cursor = !t.textCursor ? QStringLiteral("?") : *t.textCursor ? QStringLiteral("I") : QStringLiteral("-");
        parts << QStringLiteral("%1[%2]").arg(QLatin1String(kind), cursor);
    }
    return parts.join(QLatin1Char(' '));
}

// The reader with the real platform and the key sender of the test's choice.
template<typename Keys>
struct ReaderRig
{
    explicit ReaderRig(X11Connection &x11)
        : pasteboard(&x11)
        , frontmost(x11, identity)
    {
    }
    std::tuple<QtPasteboard &, Keys &, SelectionReader &> parts() { return {pasteboard, keys, reader}; }

    AtspiBackend accessibility;
    QtPasteboard pasteboard;
    OwnClipboard own{pasteboard};
    Keys keys;
    AppIdentity identity;
    X11FrontmostApp frontmost;
    SelectionReader reader{{accessibility, pasteboard, own, keys, frontmost}};
};

} // namespace

class TestCaptureX11 : public QObject
{
    Q_OBJECT

    std::unique_ptr<X11Connection> m_x11;
    std::unique_ptr<XTestDriver> m_driver;
    QList<QProcess *> m_processes;

    // Starts a program and, for the selection window, waits until it says it is ready.
    QProcess *launch(const QString &program, const QStringList &arguments, bool waitForReady,
                     const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment())
    {
        auto *process = new QProcess(this);
        process->setProcessEnvironment(environment);
        process->setProcessChannelMode(QProcess::SeparateChannels);
        process->start(program, arguments);
        m_processes << process;
        if (!process->waitForStarted(5000))
            return nullptr;
        if (waitForReady) {
            QElapsedTimer waited;
            waited.start();
            while (!process->canReadLine() && waited.elapsed() < 10000)
                process->waitForReadyRead(100);
            if (process->readLine().trimmed() != "ready")
                return nullptr;
        }
        // Up once the window manager lists its window.
        QElapsedTimer waited;
        waited.start();
        while (m_driver->windowOf(process->processId()).isEmpty() && waited.elapsed() < 10000)
            QTest::qWait(20);
        return process;
    }

    QProcess *selectionWindow(const QStringList &arguments, bool accessible = true)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        if (!accessible) {
            // No session bus: the window cannot find the accessibility bus.
            environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("unix:path=/nonexistent"));
            environment.remove(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"));
            environment.remove(QStringLiteral("AT_SPI_BUS_ADDRESS"));
        }
        return launch(QStringLiteral(BRINDLARK_SELECTION_WINDOW), arguments, true, environment);
    }

    QProcess *xterm(const QString &line)
    {
        return launch(QStringLiteral("xterm"),
                      {"-geometry", "50x4+700+500", "-fa", "", "-fn", "fixed", "-e", "sh", "-c",
                       QStringLiteral("printf '%1\\n'; sleep 600").arg(line)},
                      false);
    }

    void activate(qint64 pid)
    {
        const QRect window = m_driver->windowOf(pid);
        // A press on the window's top edge (its label) raises and focuses it.
        m_driver->click(window.topLeft() + QPoint(window.width() / 2, 10));
        QTRY_COMPARE_WITH_TIMEOUT(m_driver->activePid(), pid, 5000);
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_x11 = X11Connection::open();
        QVERIFY2(m_x11, "no X display");
        QVERIFY(m_x11->hasXInput2());
        m_driver = std::make_unique<XTestDriver>();
    }

    void cleanup()
    {
        for (QProcess *process : std::as_const(m_processes)) {
            process->kill();
            process->waitForFinished(3000);
            delete process;
        }
        m_processes.clear();
        m_driver->move({1900, 1070});
        QTest::qWait(50);
    }

    void watcherReportsGesturesWithTheTextCursor()
    {
        QProcess *term = xterm(QStringLiteral("drag over these words"));
        QVERIFY(term);
        const QRect window = m_driver->windowOf(term->processId());

        XInputMonitor input(*m_x11);
        QtPasteboard pasteboard(m_x11.get());
        SelectionWatcher watcher(input, pasteboard);
        QList<Trigger> seen;
        watcher.onTrigger = [&seen](const Trigger &t) { seen << t; };
        watcher.start();
        QVERIFY(watcher.isRunning());

        m_driver->drag(window.topLeft() + QPoint(6, 8), window.topLeft() + QPoint(120, 8));
        QTRY_COMPARE(seen.size(), 2);
        QCOMPARE(describe(seen), QStringLiteral("press[?] gesture[I]"));

        // A plain click on the bare desktop, where the pointer is an arrow.
        seen.clear();
        m_driver->click({1800, 1000});
        QTRY_COMPARE(seen.size(), 2);
        QCOMPARE(seen.at(1).kind, Trigger::Kind::Click);
        QVERIFY(seen.at(1).textCursor != true);

        // A quick double click: the second press drops the first's press report, and
        // one gesture follows after the longer settle time.
        QTest::qWait(QGuiApplication::styleHints()->mouseDoubleClickInterval() + 100); // not a third click
        seen.clear();
        QElapsedTimer sinceRelease;
        m_driver->click({1800, 1000}, 2);
        sinceRelease.start();
        QTRY_COMPARE(seen.size(), 2);
        QCOMPARE(seen.at(1).kind, Trigger::Kind::Gesture);
        QVERIFY(sinceRelease.elapsed() >= SelectionWatcher::doubleClickSettleDelayMs - 20);

        watcher.stop();
        seen.clear();
        m_driver->click({1800, 1000});
        QTest::qWait(300);
        QVERIFY(seen.isEmpty());
    }

    void ownWindowsAreIgnored()
    {
        QWidget own;
        own.setWindowTitle(QStringLiteral("own"));
        own.setGeometry(1000, 100, 300, 200);
        own.show();
        QVERIFY(QTest::qWaitForWindowExposed(&own));
        own.activateWindow();
        QTRY_VERIFY(own.isActiveWindow());

        XInputMonitor input(*m_x11);
        QtPasteboard pasteboard(m_x11.get());
        SelectionWatcher watcher(input, pasteboard);
        int reports = 0;
        watcher.onTrigger = [&reports](const Trigger &) { ++reports; };
        watcher.onActivity = [&reports](const SelectionWatcher::Activity &) { ++reports; };
        watcher.start();

        const QPoint inside = own.geometry().center();
        m_driver->drag(inside, inside + QPoint(60, 20));
        m_driver->tap(escapeSym);
        QTest::qWait(500);
        QCOMPARE(reports, 0);
    }

    void keysAndDoubleTaps()
    {
        QProcess *term = xterm(QStringLiteral("keys go here"));
        QVERIFY(term);
        activate(term->processId());

        XInputMonitor input(*m_x11);
        QtPasteboard pasteboard(m_x11.get());
        SelectionWatcher watcher(input, pasteboard);
        watcher.setDoubleTapModifier(InputMonitor::Modifiers(InputMonitor::Modifier::Alt));
        QList<SelectionWatcher::Activity> activity;
        int doubleTaps = 0;
        watcher.onActivity = [&activity](const SelectionWatcher::Activity &a) { activity << a; };
        watcher.onDoubleTap = [&doubleTaps] { ++doubleTaps; };
        watcher.start();

        m_driver->tap(escapeSym);
        QTRY_COMPARE(activity.size(), 1);
        QVERIFY(activity.first().isEscape());

        m_driver->tap(altSym);
        QTest::qWait(60);
        m_driver->tap(altSym);
        QTRY_COMPARE(doubleTaps, 1);
        QCOMPARE(activity.size(), 1); // modifiers are not key presses
    }

    void readsAQtWindowThroughAccessibility()
    {
        QProcess *window = selectionWindow({"--text", "The quick brown fox jumps", "--select", "quick brown"});
        QVERIFY(window);
        const qint64 pid = window->processId();
        const QRect frame = m_driver->windowOf(pid);

        ReaderRig<FakeKeySender> rig(*m_x11);
        auto [pasteboard, keys, reader] = rig.parts();

        std::optional<Outcome> outcome;
        reader.read(pid, {}, [&outcome](const Outcome &o) { outcome = o; });
        QTRY_VERIFY_WITH_TIMEOUT(outcome.has_value(), 10000);
        QCOMPARE(int(outcome->kind), int(Outcome::Kind::Text));
        QCOMPARE(outcome->selection.text, QStringLiteral("quick brown"));
        QVERIFY(!outcome->selection.viaClipboard);
        QVERIFY(outcome->selection.editable);
        QVERIFY2(outcome->selection.bounds, "no bounds");
        QVERIFY2(frame.contains(outcome->selection.bounds->toRect()),
                 qPrintable(QStringLiteral("bounds %1,%2 %3x%4 outside the window")
                                .arg(outcome->selection.bounds->x()).arg(outcome->selection.bounds->y())
                                .arg(outcome->selection.bounds->width()).arg(outcome->selection.bounds->height())));
    }

    void readingDoesNotPokeTheApplication_data()
    {
        QTest::addColumn<QString>("widget");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("selected");
        const QString line = QStringLiteral("The quick brown fox jumps over the lazy dog");
        QTest::newRow("QTextEdit, to the end of the text") << "rich" << line << QStringLiteral("lazy dog");
        QTest::newRow("QTextEdit, all of it") << "rich" << line << line;
        QTest::newRow("QTextEdit, one character") << "rich" << line << QStringLiteral("g");
        QTest::newRow("QPlainTextEdit, to the end of the text") << "plain" << line << QStringLiteral("lazy dog");
        QTest::newRow("QLineEdit, to the end of the text") << "line" << line << QStringLiteral("lazy dog");
        QTest::newRow("QLineEdit, all of it") << "line" << line << line;
    }

    // Every offset asked for lies inside the text: the application has nothing to warn about.
    void readingDoesNotPokeTheApplication()
    {
        QFETCH(QString, widget);
        QFETCH(QString, text);
        QFETCH(QString, selected);
        QProcess *window = selectionWindow({"--widget", widget, "--text", text, "--select", selected});
        QVERIFY(window);
        window->readAllStandardError();
        const QRect frame = m_driver->windowOf(window->processId());

        ReaderRig<FakeKeySender> rig(*m_x11);
        auto [pasteboard, keys, reader] = rig.parts();
        std::optional<Outcome> outcome;
        reader.read(window->processId(), {}, [&outcome](const Outcome &o) { outcome = o; });
        QTRY_VERIFY_WITH_TIMEOUT(outcome.has_value(), 10000);
        QCOMPARE(int(outcome->kind), int(Outcome::Kind::Text));
        QCOMPARE(outcome->selection.text, selected);
        QVERIFY2(outcome->selection.bounds, "no bounds");
        QVERIFY(frame.contains(outcome->selection.bounds->toRect()));

        // Time for what the application printed while it was read to come through.
        window->waitForReadyRead(300);
        const QByteArray printed = window->readAllStandardError();
        QVERIFY2(!printed.contains("out of range"), printed.constData());
    }

    void refusesAPasswordField()
    {
        QProcess *window = selectionWindow({"--password"});
        QVERIFY(window);
        ReaderRig<FakeKeySender> rig(*m_x11);
        auto [pasteboard, keys, reader] = rig.parts();

        SelectionReader::Options options;
        options.allowClipboard = true;
        std::optional<Outcome> outcome;
        reader.read(window->processId(), options, [&outcome](const Outcome &o) { outcome = o; });
        QTRY_VERIFY_WITH_TIMEOUT(outcome.has_value(), 10000);
        QCOMPARE(int(outcome->kind), int(Outcome::Kind::Secure));
        QCOMPARE(keys.copiesSent, 0);
    }

    void aTerminalSelectionComesThroughPrimary()
    {
        QProcess *term = xterm(QStringLiteral("brindlark primary words"));
        QVERIFY(term);
        const QRect window = m_driver->windowOf(term->processId());

        ReaderRig<FakeKeySender> rig(*m_x11);
        auto [pasteboard, keys, reader] = rig.parts();

        // A double click on the second word ("primary": columns 10 to 16, 6 pixels each),
        // again until the terminal has drawn its text and selects it.
        std::optional<QString> selection;
        for (int attempt = 0; attempt < 20 && selection != QStringLiteral("primary"); ++attempt) {
            QTest::qWait(attempt ? 250 : 0);
            m_driver->click(window.topLeft() + QPoint(2 + 12 * 6, 8), 2);
            QTest::qWait(100);
            selection = pasteboard.freshSelectionText();
        }
        QCOMPARE(selection, std::optional<QString>(QStringLiteral("primary")));
        const qint64 clipboardBefore = pasteboard.changeCount();

        SelectionReader::Options options;
        options.allowClipboard = true;
        options.bundleID = QStringLiteral("debian-xterm");
        std::optional<Outcome> outcome;
        reader.read(term->processId(), options, [&outcome](const Outcome &o) { outcome = o; });
        QTRY_VERIFY_WITH_TIMEOUT(outcome.has_value(), 10000);
        QCOMPARE(int(outcome->kind), int(Outcome::Kind::Text));
        QCOMPARE(outcome->selection.text, QStringLiteral("primary"));
        QVERIFY(outcome->selection.viaClipboard);
        QCOMPARE(keys.copiesSent, 0);
        QCOMPARE(pasteboard.changeCount(), clipboardBefore);

        // After a press elsewhere the same selection is no longer the one just made.
        m_driver->click({1800, 1000});
        QTest::qWait(100);
        outcome.reset();
        reader.read(term->processId(), options, [&outcome](const Outcome &o) { outcome = o; });
        QTRY_VERIFY_WITH_TIMEOUT(outcome.has_value(), 10000);
        QCOMPARE(int(outcome->kind), int(Outcome::Kind::Unknown));
        QCOMPARE(keys.copiesSent, 0); // a terminal never gets Control+C
    }

    void aTypedCopyPutsTheClipboardBack()
    {
        QProcess *owner = selectionWindow({"--own-clipboard", "--geometry", "100,600"});
        QVERIFY(owner);
        QProcess *window = selectionWindow({"--text", "The quick brown fox jumps", "--select", "quick brown", "--no-primary"}, false);
        QVERIFY(window);
        const qint64 pid = window->processId();
        QTRY_COMPARE_WITH_TIMEOUT(m_driver->activePid(), pid, 5000);

        ReaderRig<XTestKeySender> rig(*m_x11);
        auto [pasteboard, keys, reader] = rig.parts();

        SelectionReader::Options options;
        options.allowClipboard = true;
        std::optional<Outcome> outcome;
        reader.read(pid, options, [&outcome](const Outcome &o) { outcome = o; });
        QTRY_VERIFY_WITH_TIMEOUT(outcome.has_value(), 10000);
        QCOMPARE(int(outcome->kind), int(Outcome::Kind::Text));
        QCOMPARE(outcome->selection.text, QStringLiteral("quick brown"));
        QVERIFY(outcome->selection.viaClipboard);
        QVERIFY(reader.ownsChange(pasteboard.changeCount()));

        // Another program sees the user's clipboard as it was, byte for byte.
        // This process owns the clipboard now and must keep answering while it waits.
        QProcess printer;
        printer.start(QStringLiteral(BRINDLARK_SELECTION_WINDOW), {"--print-clipboard"});
        QTRY_COMPARE_WITH_TIMEOUT(printer.state(), QProcess::NotRunning, 10000);
        const QList<QByteArray> lines = printer.readAllStandardOutput().split('\n');
        QVERIFY2(lines.contains("text/plain " + QByteArray("the user's clipboard").toHex()), lines.join('|').constData());
        QVERIFY2(lines.contains("application/x-brindlark-test " + QByteArray("\x00\x01\x02\xfe\xff binary", 12).toHex()),
                 lines.join('|').constData());
    }
};

QTEST_MAIN(TestCaptureX11)
#include "tst_capture_x11.moc"
