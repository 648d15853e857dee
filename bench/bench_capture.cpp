// Selection capture against a real X server (a private one, started through the test
// desktop session): how much the watcher adds to its own settle time between the raw
// button release and the trigger, and what a read of a selected line costs through
// AT-SPI and through PRIMARY, all as ratios to the 0.12 s settle time measured in the
// same run.
#include "RatioReporter.h"

#include "FakeAccessibility.h"
#include "FakeFrontmostApp.h"
#include "FakeKeySender.h"
#include "../tests/capture/XTestDriver.h"
#include "capture/SelectionReader.h"
#include "capture/SelectionWatcher.h"
#include "platform/AppIdentity.h"
#include "platform/AtspiBackend.h"
#include "platform/OwnClipboard.h"
#include "platform/QtPasteboard.h"
#include "platform/TimerSource.h"
#include "platform/X11Connection.h"
#include "platform/X11FrontmostApp.h"
#include "platform/XInputMonitor.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTimer>

#include <limits>

#include <unistd.h>

namespace {

const char *const sessionMark = "BRINDLARK_BENCH_SESSION";

// Everything a read or a gesture goes through, on a private desktop.
struct Desktop
{
    std::unique_ptr<X11Connection> x11 = X11Connection::open();
    XTestDriver driver;
    XInputMonitor input{*x11};
    QtPasteboard pasteboard{x11.get()};
    OwnClipboard own{pasteboard};
    AtspiBackend accessibility;
    FakeKeySender keys;
    AppIdentity identity;
    X11FrontmostApp frontmost{*x11, identity};
    SelectionReader reader{{accessibility, pasteboard, own, keys, frontmost}};
    SelectionWatcher watcher{input, pasteboard};
    QProcess window;
    QProcess terminal;
};

Desktop *desktop = nullptr;

// Runs the event loop until `done` (or the time is up), sleeping between events.
void waitUntil(const std::function<bool()> &done, int timeoutMs = 10000)
{
    QTimer wake;
    wake.start(5);
    QElapsedTimer waited;
    waited.start();
    while (!done() && waited.elapsed() < timeoutMs)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

// A double click on the xterm's second word, until the terminal has drawn it and
// published it as PRIMARY.
bool selectTerminalWord()
{
    const qint64 pid = desktop->terminal.processId();
    for (int attempt = 0; attempt < 20; ++attempt) {
        const QRect frame = desktop->driver.windowOf(pid);
        desktop->driver.click(frame.topLeft() + QPoint(2 + 12 * 6, 8), 2);
        waitUntil([] { return false; }, 250);
        if (desktop->pasteboard.freshSelectionText() == QStringLiteral("primary"))
            return true;
    }
    return false;
}

bool waitForWindow(qint64 pid)
{
    waitUntil([pid] { return !desktop->driver.windowOf(pid).isEmpty(); });
    return !desktop->driver.windowOf(pid).isEmpty();
}

// Waits out one settle time on the event loop: the reference of every ratio here.
void waitSettleTime()
{
    bool fired = false;
    const std::unique_ptr<Timer> timer = TimerSource::system().makeTimer([&fired] { fired = true; });
    timer->start(SelectionWatcher::settleDelayMs, false);
    waitUntil([&fired] { return fired; });
}

// Measures `top` against the settle time in turns, on the wall clock (both wait on
// the event loop and other processes, not on this thread's CPU), keeping the fastest
// of each; `top` gives its own elapsed nanoseconds, or -1 when it failed.
void measureAgainstSettleTime(benchmark::State &state, const std::function<qint64()> &top)
{
    double fastestTop = std::numeric_limits<double>::infinity();
    double fastestSettle = std::numeric_limits<double>::infinity();
    for (auto _ : state) {
        QElapsedTimer settle;
        settle.start();
        waitSettleTime();
        fastestSettle = std::min(fastestSettle, double(settle.nsecsElapsed()));
        const qint64 elapsed = top();
        if (elapsed < 0) {
            state.SkipWithError("the measured step failed");
            return;
        }
        fastestTop = std::min(fastestTop, double(elapsed));
    }
    state.counters["top_ms"] = fastestTop / 1e6;
    state.counters["settle_ms"] = fastestSettle / 1e6;
    state.counters["ratio"] = fastestTop / fastestSettle;
}

void releaseToTrigger(benchmark::State &state)
{
    std::optional<SelectionWatcher::Trigger> trigger;
    desktop->watcher.onTrigger = [&trigger](const SelectionWatcher::Trigger &t) {
        if (t.kind != SelectionWatcher::Trigger::Kind::Press)
            trigger = t;
    };
    desktop->watcher.start();
    int round = 0;
    measureAgainstSettleTime(state, [&]() -> qint64 {
        // Far apart, so no two clicks make a double click.
        desktop->driver.move({1300 + 400 * (round++ % 2), 1000});
        desktop->driver.press();
        QCoreApplication::processEvents();
        trigger.reset();
        QElapsedTimer elapsed;
        elapsed.start();
        desktop->driver.release();
        waitUntil([&trigger] { return trigger.has_value(); });
        return trigger ? elapsed.nsecsElapsed() : -1;
    });
    desktop->watcher.stop();
}

void atspiRead(benchmark::State &state)
{
    const qint64 pid = desktop->window.processId();
    // Clicks on the bare desktop leave no window active: a press on the window's
    // label makes it the active one again, with its selection kept.
    const QRect frame = desktop->driver.windowOf(pid);
    desktop->driver.click(frame.topLeft() + QPoint(frame.width() / 2, 20));
    waitUntil([pid] { return desktop->driver.activePid() == pid; });
    measureAgainstSettleTime(state, [pid]() -> qint64 {
        QElapsedTimer elapsed;
        elapsed.start();
        const SelectionReader::Outcome outcome = desktop->reader.readNow(pid, {});
        return outcome.selection.text == QLatin1String("quick brown fox") ? elapsed.nsecsElapsed() : -1;
    });
}

void primaryRead(benchmark::State &state)
{
    SelectionReader::Options options;
    options.skipAccessibility = true;
    options.allowClipboard = true;
    const qint64 pid = desktop->terminal.processId();
    if (!selectTerminalWord()) {
        state.SkipWithError("the terminal did not select its word");
        return;
    }
    measureAgainstSettleTime(state, [pid, options]() -> qint64 {
        QElapsedTimer elapsed;
        elapsed.start();
        const SelectionReader::Outcome outcome = desktop->reader.readNow(pid, options);
        return outcome.selection.text == QLatin1String("primary") ? elapsed.nsecsElapsed() : -1;
    });
}

// The longest the main thread goes without running while the copy route reads the
// clipboard of an owner that never answers, as a share of one frame at 60 Hz.
void silentOwnerStall(benchmark::State &state)
{
    QProcess owner;
    owner.start(QCoreApplication::applicationDirPath() + QStringLiteral("/../tests/support/support_fake_clipboard_owner"),
                {"--silent"});
    waitUntil([&owner] { return owner.canReadLine(); });
    if (owner.readLine().trimmed() != "ready") {
        state.SkipWithError("the clipboard owner did not start");
        return;
    }
    // The application read: no accessibility, its window the active one, and holding
    // the selection (the terminal's word), the sign that it has something to copy.
    const qint64 readPid = desktop->terminal.processId();
    FakeAccessibility accessibility;
    FakeKeySender keys;
    FakeFrontmostApp frontmost;
    frontmost.info = FrontmostApp::Info{readPid, "org.example.Editor", "Editor", "Editor", false};
    SelectionReader reader({accessibility, desktop->pasteboard, desktop->own, keys, frontmost});
    SelectionReader::Options options;
    options.allowClipboard = true;
    options.skipAccessibility = true;
    // A press after the terminal's selection: it is no longer the selection just
    // made, and the route goes on to the clipboard.
    desktop->driver.click({1800, 1000});
    waitUntil([] { return false; }, 200);

    double shortest = std::numeric_limits<double>::infinity();
    double longest = 0;
    for (auto _ : state) {
        bool done = false;
        QElapsedTimer took;
        took.start();
        reader.read(readPid, options, [&done](const SelectionReader::Outcome &) { done = true; });
        QElapsedTimer sinceBeat;
        sinceBeat.start();
        qint64 stall = 0;
        QTimer beat;
        beat.setTimerType(Qt::PreciseTimer);
        QObject::connect(&beat, &QTimer::timeout, [&] { stall = std::max(stall, sinceBeat.restart()); });
        beat.start(1);
        waitUntil([&done] { return done; });
        stall = std::max(stall, sinceBeat.elapsed());
        if (!done || keys.copiesSent != 0) {
            state.SkipWithError("the route did not give up before typing");
            break;
        }
        // Given up at the deadline, not before: the owner was really waited on.
        if (took.elapsed() < CopyRoute::readDeadlineMs / 2) {
            state.SkipWithError("the route did not wait on the clipboard");
            break;
        }
        shortest = std::min(shortest, double(stall));
        longest = std::max(longest, double(stall));
    }
    owner.kill();
    owner.waitForFinished();
    state.counters["stall_ms"] = shortest;
    state.counters["worst_stall_ms"] = longest;
    state.counters["ratio"] = shortest / (1000.0 / 60.0);
}

// Runs this benchmark again inside a private desktop session: it moves the pointer
// and clicks, which must never happen on the user's own desktop.
int runInPrivateSession(char **argv)
{
    // Named by the build: __FILE__ is relative when the compiler is run through ccache.
    const QString script = QStringLiteral(BRINDLARK_DESKTOP_SESSION);
    qputenv(sessionMark, "1");
    const QByteArray path = QFile::encodeName(QDir::cleanPath(script));
    std::vector<char *> args{const_cast<char *>(path.constData()), const_cast<char *>("--needs"),
                             const_cast<char *>("x11,wm,dbus,atspi"), const_cast<char *>("--")};
    for (char **arg = argv; *arg; ++arg)
        args.push_back(*arg);
    args.push_back(nullptr);
    execv(path.constData(), args.data());
    std::perror("desktop-session.sh");
    return 1;
}

} // namespace

int main(int argc, char **argv)
{
    if (qgetenv(sessionMark) != "1")
        return runInPrivateSession(argv);

    QApplication app(argc, argv);
    Desktop scene;
    desktop = &scene;
    if (!scene.x11 || !scene.x11->hasXInput2()) {
        std::fprintf(stderr, "no X server with XInput2\n");
        return 1;
    }

    // A Qt window with a selected line, read through AT-SPI.
    const QString windowProgram = QCoreApplication::applicationDirPath() + QStringLiteral("/../tests/capture/capture_selection_window");
    scene.window.start(windowProgram, {"--text", "The quick brown fox jumps", "--select", "quick brown fox", "--geometry", "100,100"});
    waitUntil([&scene] { return scene.window.canReadLine(); });
    const bool windowReady = scene.window.readLine().trimmed() == "ready" && waitForWindow(scene.window.processId());

    // An xterm with a word selected by a double click, read through PRIMARY.
    scene.terminal.start(QStringLiteral("xterm"), {"-geometry", "50x4+700+500", "-fa", "", "-fn", "fixed", "-e", "sh", "-c",
                                                   "printf 'brindlark primary words\\n'; sleep 600"});
    waitForWindow(scene.terminal.processId());

    benchmark::RegisterBenchmark("capture/release to trigger", releaseToTrigger)->Iterations(20)->Unit(benchmark::kMillisecond);
    if (windowReady)
        benchmark::RegisterBenchmark("capture/read through AT-SPI", atspiRead)->Iterations(20)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("capture/read through PRIMARY", primaryRead)->Iterations(20)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("capture/copy route, silent owner", silentOwnerStall)->Iterations(5)->Unit(benchmark::kMillisecond);

    benchmark::Initialize(&argc, argv);
    RatioBench::Reporter reporter({
        {"release to trigger / settle time (the watcher adds < 2%)", "capture/release to trigger", 1.02},
        {"AT-SPI read of a selected line / settle time", "capture/read through AT-SPI", 0.25},
        {"PRIMARY read / settle time", "capture/read through PRIMARY", 0.1},
        {"main-thread stall, copy route with a silent owner / 16.7 ms frame", "capture/copy route, silent owner", 1.0},
    });
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    scene.window.kill();
    scene.terminal.kill();
    scene.window.waitForFinished();
    scene.terminal.waitForFinished();
    desktop = nullptr;
    return reporter.exitCode();
}
