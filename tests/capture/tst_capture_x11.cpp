#include "FakeKeySender.h"
#include "AtspiChildren.h"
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

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QGuiApplication>
#include <QProcess>
#include <QStyleHints>
#include <QTemporaryDir>
#include <QFile>
#include <QTest>
#include <QWidget>

#include <thread>
#include <type_traits>

using Trigger = SelectionWatcher::Trigger;
using Outcome = SelectionReader::Outcome;

namespace {

constexpr xcb_keysym_t escapeSym = 0xff1b;
constexpr xcb_keysym_t altSym = 0xffe9;
constexpr xcb_keysym_t f12Sym = 0xffc9;
constexpr xcb_keysym_t controlSym = 0xffe3;
constexpr xcb_keysym_t letterASym = 0x61;
constexpr xcb_keysym_t rightSym = 0xff53;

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

// The reader with the real platform and the key sender of the test's choice. A fake
// key sender still waits on the real keyboard for the keys to be let go.
template<typename Keys>
struct ReaderRig
{
    explicit ReaderRig(X11Connection &x11)
        : pasteboard(&x11)
        , frontmost(x11, identity)
    {
        if constexpr (std::is_same_v<Keys, FakeKeySender>)
            keys.onWait = [this](int timeoutMs) { return keyboard.waitForKeysReleased(timeoutMs); };
    }
    std::tuple<QtPasteboard &, Keys &, SelectionReader &> parts() { return {pasteboard, keys, reader}; }

    AtspiBackend accessibility;
    QtPasteboard pasteboard;
    OwnClipboard own{pasteboard};
    XTestKeySender keyboard;
    Keys keys;
    AppIdentity identity;
    X11FrontmostApp frontmost;
    SelectionReader reader{{accessibility, pasteboard, own, keys, frontmost}};
};

// Whether one of the process's windows shows the ACTIVE state to accessibility; none
// when the process is not found there.
std::optional<bool> activeToAccessibility(qint64 pid)
{
    QDBusMessage address = QDBusMessage::createMethodCall(QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
                                                          QStringLiteral("org.a11y.Bus"), QStringLiteral("GetAddress"));
    const QDBusMessage where = QDBusConnection::sessionBus().call(address);
    if (where.arguments().isEmpty())
        return std::nullopt;
    QDBusConnection bus = QDBusConnection::connectToBus(where.arguments().first().toString(), QStringLiteral("tst-capture-a11y"));
    const auto apps = accessibleChildren(bus, QStringLiteral("org.a11y.atspi.Registry"),
                                         QStringLiteral("/org/a11y/atspi/accessible/root"));
    for (const auto &[service, path] : apps) {
        QDBusMessage owner = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
                                                            QStringLiteral("org.freedesktop.DBus"),
                                                            QStringLiteral("GetConnectionUnixProcessID"));
        owner.setArguments({service});
        const QDBusMessage ownerPid = bus.call(owner);
        if (ownerPid.arguments().isEmpty() || ownerPid.arguments().first().toLongLong() != pid)
            continue;
        bool active = false;
        for (const auto &[windowService, windowPath] : accessibleChildren(bus, service, path)) {
            QDBusMessage ask = QDBusMessage::createMethodCall(windowService, windowPath, QStringLiteral("org.a11y.atspi.Accessible"),
                                                              QStringLiteral("GetState"));
            const QDBusMessage state = bus.call(ask);
            if (state.arguments().isEmpty())
                continue;
            const QList<uint> words = qdbus_cast<QList<uint>>(state.arguments().first().value<QDBusArgument>());
            active = active || (!words.isEmpty() && (words.first() & (1u << 1))); // ATSPI_STATE_ACTIVE
        }
        return active;
    }
    return std::nullopt;
}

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

    QProcess *gtkWindow(const QStringList &arguments)
    {
        return launch(QStringLiteral(BRINDLARK_GTK_WINDOW), arguments, true);
    }

    // The toolkit's window ("gtk" or "qt") with these arguments.
    QProcess *windowOf(const QString &toolkit, const QStringList &arguments)
    {
        return toolkit == QLatin1String("gtk") ? gtkWindow(arguments) : selectionWindow(arguments);
    }

    // Reads as the send key does: asked while the key is still held under its grab,
    // then the user lets go of it.
    template<typename Keys>
    void readWithTheSendKey(ReaderRig<Keys> &rig, qint64 pid, SelectionReader::Options options,
                            std::optional<Outcome> &outcome)
    {
        auto key = std::make_unique<HeldKey>(*m_driver, f12Sym);
        QTRY_VERIFY_WITH_TIMEOUT(key->grabbed(), 5000);
        // The application has heard that it lost the focus.
        QTRY_COMPARE_WITH_TIMEOUT(activeToAccessibility(pid), std::optional<bool>(false), 5000);
        options.afterHotKey = true;
        rig.reader.read(pid, options, [&outcome](const Outcome &o) { outcome = o; });
        key.reset();
        QTRY_VERIFY_WITH_TIMEOUT(outcome.has_value(), 10000);
    }

    // The reader has started and read once, as the program has by the time a user opens a window.
    template<typename Keys>
    void waitUntilStarted(ReaderRig<Keys> &rig)
    {
        bool done = false;
        rig.reader.read(0, {}, [&done](const Outcome &) { done = true; });
        QTRY_VERIFY_WITH_TIMEOUT(done, 10000);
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

    void aPasswordFieldIsNeverRead_data()
    {
        QTest::addColumn<QString>("toolkit");
        QTest::addColumn<bool>("keyHeld");
        QTest::newRow("GTK, the send key") << "gtk" << true;
        QTest::newRow("GTK, a gesture") << "gtk" << false;
        QTest::newRow("Qt, the send key") << "qt" << true;
        QTest::newRow("Qt, a gesture") << "qt" << false;
    }

    // Selected all and read with the copy route allowed: nothing comes back as text,
    // no key is typed and the clipboard stays as it was.
    void aPasswordFieldIsNeverRead()
    {
        QFETCH(QString, toolkit);
        QFETCH(bool, keyHeld);
        // Started before the window, as the program is before the user opens one.
        ReaderRig<FakeKeySender> rig(*m_x11);
        auto [pasteboard, keys, reader] = rig.parts();
        waitUntilStarted(rig);

        QProcess *window = windowOf(toolkit, {"--password"});
        QVERIFY(window);
        const qint64 pid = window->processId();
        QTRY_COMPARE_WITH_TIMEOUT(m_driver->activePid(), pid, 5000);
        m_driver->move({1900, 1070});
        const qint64 clipboardBefore = pasteboard.changeCount();

        SelectionReader::Options options;
        options.allowClipboard = true;
        std::optional<Outcome> outcome;
        if (keyHeld) {
            readWithTheSendKey(rig, pid, options, outcome);
        } else {
            const QRect frame = m_driver->windowOf(pid);
            options.point = QPointF(frame.center().x(), frame.bottom() - 30);
            reader.read(pid, options, [&outcome](const Outcome &o) { outcome = o; });
            QTRY_VERIFY_WITH_TIMEOUT(outcome.has_value(), 10000);
        }
        QVERIFY(outcome);
        QVERIFY2(outcome->kind != Outcome::Kind::Text, qPrintable(outcome->selection.text));
        QCOMPARE(int(outcome->kind), int(Outcome::Kind::Secure));
        QCOMPARE(keys.copiesSent, 0);
        QCOMPARE(pasteboard.changeCount(), clipboardBefore);
    }

    // Selected by keyboard with the pointer elsewhere: the send key reads the
    // selection through accessibility, with its place on screen.
    void theSendKeyReadsAGtkSelectionWithItsBounds()
    {
        ReaderRig<FakeKeySender> rig(*m_x11);
        auto [pasteboard, keys, reader] = rig.parts();
        waitUntilStarted(rig);

        QProcess *window = gtkWindow({"--text", "The quick brown fox jumps", "--select", "quick brown"});
        QVERIFY(window);
        const qint64 pid = window->processId();
        QTRY_COMPARE_WITH_TIMEOUT(m_driver->activePid(), pid, 5000);
        const QRect frame = m_driver->windowOf(pid);
        const QPoint pointer(1900, 1070);
        m_driver->move(pointer);

        SelectionReader::Options options;
        options.allowClipboard = true;
        std::optional<Outcome> outcome;
        readWithTheSendKey(rig, pid, options, outcome);
        QVERIFY(outcome);
        QVERIFY2(outcome->kind == Outcome::Kind::Text, qPrintable(QStringLiteral("outcome %1").arg(int(outcome->kind))));
        QCOMPARE(outcome->selection.text, QStringLiteral("quick brown"));
        QVERIFY(!outcome->selection.viaClipboard);
        QVERIFY2(outcome->selection.bounds, "no bounds");
        const QRectF bounds = *outcome->selection.bounds;
        QVERIFY2(frame.contains(bounds.toRect()) && !bounds.contains(pointer),
                 qPrintable(QStringLiteral("bounds %1,%2 %3x%4 in a window at %5,%6 %7x%8")
                                .arg(bounds.x()).arg(bounds.y()).arg(bounds.width()).arg(bounds.height())
                                .arg(frame.x()).arg(frame.y()).arg(frame.width()).arg(frame.height())));
        QCOMPARE(keys.copiesSent, 0);
    }

    // With the reader running and no assistive technology, a Qt 6 application gets its
    // keys from the window system: its accessibility bridge holds none back to post a
    // copy later (a copy carries the timestamp 0 and is not spontaneous).
    void aQtWindowGetsItsKeysFromTheWindowSystem()
    {
        ReaderRig<FakeKeySender> rig(*m_x11);
        waitUntilStarted(rig);
        QProcess *window = selectionWindow({"--log-keys"});
        QVERIFY(window);
        const qint64 pid = window->processId();
        QTRY_COMPARE_WITH_TIMEOUT(m_driver->activePid(), pid, 5000);
        // Its bridge is up and shows the window as active.
        QTRY_COMPARE_WITH_TIMEOUT(activeToAccessibility(pid), std::optional<bool>(true), 10000);

        // Read as after a gesture, and as after the send key.
        std::optional<Outcome> outcome;
        rig.reader.read(pid, {}, [&outcome](const Outcome &o) { outcome = o; });
        QTRY_VERIFY_WITH_TIMEOUT(outcome.has_value(), 10000);
        outcome.reset();
        readWithTheSendKey(rig, pid, {}, outcome);
        QTRY_COMPARE_WITH_TIMEOUT(activeToAccessibility(pid), std::optional<bool>(true), 5000);
        window->readAllStandardOutput();

        // Typed from a thread of its own, as by a user at the keyboard.
        constexpr int typed = 20;
        std::thread typist([] {
            XTestDriver keyboard;
            for (int i = 0; i < typed; ++i) {
                keyboard.tap(letterASym);
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
        });
        typist.join();

        QList<QByteArray> presses;
        QElapsedTimer waited;
        waited.start();
        while (presses.size() < typed && waited.elapsed() < 10000) {
            window->waitForReadyRead(100);
            while (window->canReadLine()) {
                const QByteArray line = window->readLine().trimmed();
                if (line.startsWith("key "))
                    presses << line;
            }
        }
        QCOMPARE(presses.size(), typed);
        for (const QByteArray &press : std::as_const(presses))
            QVERIFY2(!press.startsWith("key 0 ") && press.endsWith(" 1"),
                     qPrintable(QStringLiteral("a key posted again by the bridge (\"key TIMESTAMP SPONTANEOUS\"): ")
                                + QString::fromLatin1(presses.join(", "))));
    }

    // The backend remembers each application's process while it is on the bus, and
    // forgets it once it has left.
    void anApplicationThatLeftIsForgotten()
    {
        ReaderRig<FakeKeySender> rig(*m_x11);
        QProcess *first = selectionWindow({"--text", "The first window", "--select", "first"});
        QVERIFY(first);
        const qint64 firstPid = first->processId();
        std::optional<Outcome> outcome;
        rig.reader.read(firstPid, {}, [&outcome](const Outcome &o) { outcome = o; });
        QTRY_VERIFY_WITH_TIMEOUT(outcome.has_value(), 10000);
        QCOMPARE(outcome->selection.text, QStringLiteral("first"));
        QVERIFY(rig.accessibility.rememberedProcesses().contains(firstPid));

        first->kill();
        first->waitForFinished(3000);
        QProcess *second = selectionWindow({"--text", "The second window", "--select", "second", "--geometry", "700,100"});
        QVERIFY(second);
        // Read until the registry no longer lists the first (it learns of the departure in its own time).
        QElapsedTimer waited;
        waited.start();
        bool forgotten = false;
        while (!forgotten && waited.elapsed() < 10000) {
            outcome.reset();
            rig.reader.read(second->processId(), {}, [&outcome](const Outcome &o) { outcome = o; });
            QTRY_VERIFY_WITH_TIMEOUT(outcome.has_value(), 10000);
            QCOMPARE(outcome->selection.text, QStringLiteral("second"));
            forgotten = !rig.accessibility.rememberedProcesses().contains(firstPid);
            QTest::qWait(forgotten ? 0 : 200);
        }
        QVERIFY2(forgotten, "the first window's process is still remembered");
        QVERIFY(rig.accessibility.rememberedProcesses().contains(second->processId()));
    }

    void gtkApplicationsLogNoCriticalWarnings_data()
    {
        QTest::addColumn<QString>("program");
        QTest::newRow("the test's GTK window") << "gtk-window";
        QTest::newRow("gedit") << "gedit";
    }

    // Reading through accessibility asks no element for what it does not offer: GTK's
    // bridge logs a critical warning in the application for each such call.
    void gtkApplicationsLogNoCriticalWarnings()
    {
        QFETCH(QString, program);
        ReaderRig<FakeKeySender> rig(*m_x11);
        waitUntilStarted(rig);

        const QString line = QStringLiteral("The quick brown fox jumps over the lazy dog");
        QProcess *window = nullptr;
        QTemporaryDir scratch;
        if (program == QLatin1String("gedit")) {
            QVERIFY(scratch.isValid());
            QFile file(scratch.filePath(QStringLiteral("words.txt")));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(line.toUtf8());
            file.close();
            window = launch(QStringLiteral("gedit"), {"--standalone", file.fileName()}, false);
            QVERIFY(window);
            QTRY_COMPARE_WITH_TIMEOUT(m_driver->activePid(), window->processId(), 10000);
            // The document shows, then everything in it is selected from the keyboard.
            QTRY_VERIFY_WITH_TIMEOUT(activeToAccessibility(window->processId()) == std::optional<bool>(true), 10000);
            QTest::qWait(500);
            m_driver->keyDown(controlSym);
            m_driver->tap(letterASym);
            m_driver->keyUp(controlSym);
        } else {
            window = gtkWindow({"--text", line, "--select", "quick brown"});
            QVERIFY(window);
        }
        const qint64 pid = window->processId();
        QTRY_COMPARE_WITH_TIMEOUT(m_driver->activePid(), pid, 5000);
        const QRect frame = m_driver->windowOf(pid);
        m_driver->move({1900, 1070});

        SelectionReader::Options options;
        options.allowClipboard = true;
        // A gesture: the pointer over the text, then the send key.
        for (int round = 0; round < 2; ++round) {
            std::optional<Outcome> outcome;
            if (round == 0) {
                SelectionReader::Options gesture = options;
                gesture.point = QPointF(frame.center());
                // Again until the application has made its selection.
                QElapsedTimer waited;
                waited.start();
                for (;;) {
                    outcome.reset();
                    rig.reader.read(pid, gesture, [&outcome](const Outcome &o) { outcome = o; });
                    QTRY_VERIFY_WITH_TIMEOUT(outcome.has_value(), 10000);
                    if (outcome->kind == Outcome::Kind::Text || waited.elapsed() > 10000)
                        break;
                    QTest::qWait(200);
                }
            } else {
                readWithTheSendKey(rig, pid, options, outcome);
            }
            QVERIFY(outcome);
            QVERIFY2(outcome->kind == Outcome::Kind::Text, qPrintable(QStringLiteral("round %1, outcome %2").arg(round).arg(int(outcome->kind))));
            QVERIFY2(outcome->selection.text.contains(QLatin1String("quick brown")), qPrintable(outcome->selection.text));
            QVERIFY(!outcome->selection.viaClipboard);
        }

        // Nothing selected any more: the text answers so, and its containers, which
        // have no text, are not asked.
        m_driver->tap(rightSym);
        std::optional<Outcome> nothing;
        QElapsedTimer waited;
        waited.start();
        do {
            // Again while the application has not yet taken the key.
            nothing.reset();
            readWithTheSendKey(rig, pid, options, nothing);
            QVERIFY(nothing);
        } while (nothing->kind == Outcome::Kind::Text && waited.elapsed() < 5000);
        QVERIFY2(nothing->kind == Outcome::Kind::Empty, qPrintable(QStringLiteral("outcome %1 \"%2\"").arg(int(nothing->kind)).arg(nothing->selection.text)));

        // Time for what the application printed while it was read to come through.
        window->waitForReadyRead(500);
        const QByteArray printed = window->readAllStandardError();
        QVERIFY2(!printed.contains("CRITICAL"), printed.constData());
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
        // Without accessibility the window's selection is taken through its own copy;
        // that it holds the selection (PRIMARY) is the sign that it has one.
        QProcess *window =
            selectionWindow({"--text", "The quick brown fox jumps", "--select", "quick brown", "--primary"}, false);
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
