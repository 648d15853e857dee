// Start-up as a user waits for it: from launching the real program to its start line
// (with a history of 2000 cards, and with none), against launching a bare Qt Widgets
// program until its tray icon shows. Both run in turns on the same throwaway desktop
// session (X server, window manager, session bus, keyring, tray), which this program
// starts around itself; each side keeps its fastest launch.
#include "HistoryGenerator.h"
#include "RatioReporter.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <limits>
#include <optional>
#include <vector>

#if defined(BRINDLARK_PROGRAM) && defined(BRINDLARK_MINIMAL_TRAY) && defined(BRINDLARK_DESKTOP_SESSION)
#define BRINDLARK_STARTUP_MEASURED 1
#include "DesktopProbe.h"
#endif

namespace {

#ifdef BRINDLARK_STARTUP_MEASURED

constexpr int kRounds = 7;
constexpr qint64 kLaunchTimeoutMs = 30000;
const char *const kInSession = "BRINDLARK_BENCH_STARTUP_IN_SESSION";

// A home of its own for the program: settings, history and caches.
struct ProgramHome
{
    QTemporaryDir dir;

    QProcessEnvironment environment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.filePath(QStringLiteral("config")));
        env.insert(QStringLiteral("XDG_DATA_HOME"), dir.filePath(QStringLiteral("data")));
        env.insert(QStringLiteral("XDG_CACHE_HOME"), dir.filePath(QStringLiteral("cache")));
        return env;
    }

    bool writeHistory(int cards)
    {
        const QString folder = dir.filePath(QStringLiteral("data/Brindlark"));
        if (!QDir().mkpath(folder))
            return false;
        const std::optional<QByteArray> bytes = Card::encodeList(HistoryGenerator::generate(cards));
        QFile file(folder + QStringLiteral("/cards.json"));
        return bytes && file.open(QIODevice::WriteOnly) && file.write(*bytes) == bytes->size();
    }
};

struct Launch
{
    double line = -1; // seconds to the start line (the program only)
    double icon = -1; // seconds to a mapped window of the process (its tray icon)
};

void stop(QProcess &process)
{
    if (process.state() == QProcess::NotRunning)
        return;
    process.terminate();
    if (!process.waitForFinished(10000)) {
        process.kill();
        process.waitForFinished(5000);
    }
}

// Starts the program and waits for its start line (when asked for) and its icon.
Launch launch(DesktopProbe &desktop, const QString &program, const QProcessEnvironment &environment, bool wantsLine)
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::SeparateChannels);
    process.setReadChannel(QProcess::StandardError);
    QByteArray log;
    Launch result;
    QElapsedTimer clock;
    clock.start();
    process.start(program, {});
    if (!process.waitForStarted(10000))
        return result;
    while (clock.elapsed() < kLaunchTimeoutMs && process.state() == QProcess::Running) {
        process.waitForReadyRead(1);
        const double now = double(clock.nsecsElapsed()) / 1e9;
        log += process.readAllStandardError();
        if (wantsLine && result.line < 0 && log.contains("started: "))
            result.line = now;
        if (result.icon < 0 && !desktop.windowsOf(process.processId()).isEmpty())
            result.icon = double(clock.nsecsElapsed()) / 1e9;
        if (result.icon >= 0 && (!wantsLine || result.line >= 0))
            break;
    }
    stop(process);
    return result;
}

// One benchmark: the program with `cards` in its history against the bare tray program.
void startup(benchmark::State &state, int cards)
{
    DesktopProbe desktop;
    ProgramHome home;
    if (!desktop.ok() || !home.dir.isValid() || (cards > 0 && !home.writeHistory(cards))) {
        state.SkipWithError("no desktop session or no scratch folder");
        return;
    }
    double fastestProgram = std::numeric_limits<double>::infinity();
    double fastestIcon = std::numeric_limits<double>::infinity();
    double fastestReference = std::numeric_limits<double>::infinity();
    for (auto _ : state) {
        const Launch reference = launch(desktop, QStringLiteral(BRINDLARK_MINIMAL_TRAY),
                                        QProcessEnvironment::systemEnvironment(), false);
        const Launch program = launch(desktop, QStringLiteral(BRINDLARK_PROGRAM), home.environment(), true);
        if (reference.icon < 0 || program.line < 0 || program.icon < 0) {
            state.SkipWithError("a launch did not reach its icon or start line");
            return;
        }
        fastestReference = std::min(fastestReference, reference.icon);
        fastestProgram = std::min(fastestProgram, program.line);
        fastestIcon = std::min(fastestIcon, program.icon);
    }
    state.counters["top_us"] = fastestProgram * 1e6;
    state.counters["bottom_us"] = fastestReference * 1e6;
    state.counters["icon_us"] = fastestIcon * 1e6;
    state.counters["ratio"] = fastestProgram / fastestReference;
}

void BM_StartupWith2000Cards(benchmark::State &state)
{
    startup(state, 2000);
}

void BM_StartupWithoutHistory(benchmark::State &state)
{
    startup(state, 0);
}

BENCHMARK(BM_StartupWith2000Cards)->Iterations(kRounds)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_StartupWithoutHistory)->Iterations(kRounds)->Unit(benchmark::kMillisecond)->UseRealTime();

#endif

} // namespace

int main(int argc, char **argv)
{
#ifndef BRINDLARK_STARTUP_MEASURED
    Q_UNUSED(argc)
    Q_UNUSED(argv)
    std::printf("bench_startup: not measured (built without the tests: no program pair to compare)\n");
    return 0;
#else
    // The measurement needs a desktop: run again inside a throwaway session.
    if (!std::getenv(kInSession)) {
        setenv(kInSession, "1", 1);
        std::vector<char *> arguments{const_cast<char *>(BRINDLARK_DESKTOP_SESSION),
                                      const_cast<char *>("--needs"), const_cast<char *>("x11,wm,dbus,keyring,tray"),
                                      const_cast<char *>("--"), argv[0]};
        for (int i = 1; i < argc; ++i)
            arguments.push_back(argv[i]);
        arguments.push_back(nullptr);
        execv(BRINDLARK_DESKTOP_SESSION, arguments.data());
        std::perror("bench_startup: the desktop session could not be started");
        return 1;
    }
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    RatioBench::Reporter reporter({
        {"launch to start line, 2000 cards / bare tray icon", "BM_StartupWith2000Cards", 1.5},
        {"launch to start line, no history / bare tray icon", "BM_StartupWithoutHistory", 1.5},
    });
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return reporter.exitCode();
#endif
}
