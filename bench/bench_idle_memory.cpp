// The program's memory at rest against the least Qt Widgets program with a tray icon,
// both on one desktop session: resident (RSS) and proportional (PSS) sizes after ten
// idle seconds. Then the price of the first animation (the program and its animation
// process) and what stays once its balloon closed.
//
// Outside a desktop session it starts itself again inside tests/support/desktop-session.sh.
#include "RatioReporter.h"

#include "DesktopProbe.h"
#include "FakeAnthropic.h"
#include "ProcessMemory.h"
#include "XTestDriver.h"

#include "platform/LibsecretStore.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <X11/keysym.h>

#include <unistd.h>

#include <cstdio>
#include <memory>
#include <optional>

namespace {

constexpr int kIdleMs = 10000;

// The pids of the processes descending from `pid` (the animation process and the web
// engine's own processes under it).
QList<qint64> descendantsOf(qint64 pid)
{
    QMap<qint64, qint64> parents;
    for (const QString &entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool number = false;
        const qint64 child = entry.toLongLong(&number);
        QFile stat(QStringLiteral("/proc/%1/stat").arg(child));
        if (!number || !stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray text = stat.readAll();
        const QList<QByteArray> rest = text.mid(text.lastIndexOf(')') + 2).split(' ');
        if (rest.size() > 1)
            parents.insert(child, rest.at(1).toLongLong());
    }
    QList<qint64> found;
    QList<qint64> frontier{pid};
    while (!frontier.isEmpty()) {
        const qint64 parent = frontier.takeFirst();
        for (auto it = parents.cbegin(); it != parents.cend(); ++it)
            if (it.value() == parent) {
                found << it.key();
                frontier << it.key();
            }
    }
    return found;
}

void wait(int ms)
{
    QTest::qWait(ms);
}

template <typename Condition>
bool waitFor(Condition condition, int ms)
{
    return QTest::qWaitFor(condition, ms);
}

// One run of the whole story, shared by the benchmarks below.
struct Figures
{
    ProcessMemory program;
    ProcessMemory reference;
    ProcessMemory programWithAnimation;
    ProcessMemory animationProcesses; // the animation process and the engine's processes, summed
    ProcessMemory programAfterClose;
    bool animated = false;
    bool closed = false;
    QString problem;          // before the idle figures
    QString animationProblem; // after them
};

class Story
{
public:
    Figures run()
    {
        Figures figures;
        if (!m_server.listen()) {
            figures.problem = QStringLiteral("the fake answer server could not listen");
            return figures;
        }
        LibsecretStore secrets;
        secrets.write(QStringLiteral("anthropic-api-key"), QString::fromLatin1(FakeAnthropic::kApiKey));

        QProcess *reference = start(QStringLiteral(BRINDLARK_MINIMAL_TRAY), {});
        // BRINDLARK_BENCH_PROGRAM measures another build of the program (an older one, to compare).
        // The show-or-hide key closes the balloon rather than fading it.
        QProcess *program = start(qEnvironmentVariable("BRINDLARK_BENCH_PROGRAM", QStringLiteral(BRINDLARK_PROGRAM)),
                                  {QStringLiteral("-capturing"), QStringLiteral("true"), QStringLiteral("-clickElsewhere"),
                                   QStringLiteral("close")});
        if (!reference || !program
            || !waitFor([&] { return !m_desktop.windowsOf(program->processId()).isEmpty()
                                      && !m_desktop.windowsOf(reference->processId()).isEmpty(); },
                        20000)) {
            figures.problem = QStringLiteral("the programs did not come up");
            return figures;
        }
        wait(kIdleMs);
        figures.program = processMemoryOf(program->processId());
        figures.reference = processMemoryOf(reference->processId());

        // The first animation: a terminal's selection answered with one.
        m_server.setAnswerPieces({QStringLiteral("A disc.\n\n```motion\n<svg viewBox=\"0 0 400 300\">"),
                                  QStringLiteral("<circle cx=\"200\" cy=\"150\" r=\"100\" fill=\"var(--accent)\">"
                                                 "<animate attributeName=\"r\" values=\"60;120;60\" dur=\"2s\" "
                                                 "repeatCount=\"indefinite\"/></circle></svg>\n```\n")});
        QProcess *term = start(QStringLiteral("xterm"), {"-geometry", "60x5+300+500", "-fa", "", "-fn", "fixed", "-e",
                                                         "sh", "-c", "printf '%s\\n' 'a closed system drifts'; exec sleep 600"});
        if (!term || !waitFor([&] { return m_desktop.activePid() == term->processId(); }, 10000)) {
            figures.animationProblem = QStringLiteral("xterm did not come up");
            return figures;
        }
        // Measured once the window manager has placed the window and its place holds.
        QRect window = m_input.windowOf(term->processId());
        for (QRect before; window != before;) {
            before = window;
            wait(200);
            window = m_input.windowOf(term->processId());
        }
        const int y = window.top() + 2 + 6;
        m_input.drag(QPoint(window.left() + 5, y), QPoint(window.left() + 2 + 15 * 6 + 1, y));
        figures.animated = waitFor([&] { return !descendantsOf(program->processId()).isEmpty(); }, 20000);
        if (!figures.animated) {
            figures.animationProblem = QStringLiteral("no animation process started (%1 requests answered)")
                                           .arg(m_server.requests().size());
            return figures;
        }
        // Time for the page to load and play a while.
        wait(5000);
        figures.programWithAnimation = processMemoryOf(program->processId());
        for (const qint64 pid : descendantsOf(program->processId())) {
            const ProcessMemory part = processMemoryOf(pid);
            figures.animationProcesses.rss += part.rss;
            figures.animationProcesses.pss += part.pss;
        }

        // The show-or-hide key closes the balloon; the animation process ends after it.
        for (const xcb_keysym_t key : {XK_Control_L, XK_Alt_L})
            m_input.keyDown(key);
        m_input.tap(XK_b);
        for (const xcb_keysym_t key : {XK_Alt_L, XK_Control_L})
            m_input.keyUp(key);
        figures.closed = waitFor([&] { return descendantsOf(program->processId()).isEmpty(); }, 20000);
        wait(2000);
        figures.programAfterClose = processMemoryOf(program->processId());
        return figures;
    }

    ~Story()
    {
        for (QProcess *process : std::as_const(m_processes)) {
            process->terminate();
            if (!process->waitForFinished(5000))
                process->kill();
            process->waitForFinished(2000);
            delete process;
        }
    }

private:
    QProcess *start(const QString &program, const QStringList &arguments)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("ANTHROPIC_BASE_URL"), m_server.baseUrl().toString());
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), m_home.filePath(QStringLiteral("config")));
        environment.insert(QStringLiteral("XDG_DATA_HOME"), m_home.filePath(QStringLiteral("data")));
        environment.insert(QStringLiteral("XDG_CACHE_HOME"), m_home.filePath(QStringLiteral("cache")));
        // The page process refuses to run as root with its sandbox on (test machines only).
        environment.insert(QStringLiteral("QTWEBENGINE_DISABLE_SANDBOX"), QStringLiteral("1"));
        auto *process = new QProcess;
        process->setProcessEnvironment(environment);
        process->setProcessChannelMode(QProcess::ForwardedOutputChannel);
        process->setStandardErrorFile(QProcess::nullDevice());
        process->start(program, arguments);
        m_processes << process;
        return process->waitForStarted(5000) ? process : nullptr;
    }

    FakeAnthropic m_server;
    XTestDriver m_input;
    DesktopProbe m_desktop;
    QTemporaryDir m_home;
    QList<QProcess *> m_processes;
};

const Figures &figures()
{
    static const Figures measured = Story().run();
    return measured;
}

void report(benchmark::State &state, double value)
{
    for (auto _ : state) {
    }
    const Figures &f = figures();
    if (!f.problem.isEmpty())
        state.SkipWithError(qPrintable(f.problem));
    state.counters["program_kB"] = double(f.program.rss);
    state.counters["reference_kB"] = double(f.reference.rss);
    state.counters["ratio"] = value;
}

void BM_IdleRss(benchmark::State &state)
{
    const Figures &f = figures();
    report(state, f.reference.rss ? double(f.program.rss) / double(f.reference.rss) : 0);
}
BENCHMARK(BM_IdleRss)->Iterations(1);

void BM_IdlePss(benchmark::State &state)
{
    const Figures &f = figures();
    report(state, f.reference.pss ? double(f.program.pss) / double(f.reference.pss) : 0);
    state.counters["program_kB"] = double(f.program.pss);
    state.counters["reference_kB"] = double(f.reference.pss);
}
BENCHMARK(BM_IdlePss)->Iterations(1);

// Not judged: what the first animation costs, and what is left once its balloon closed.
void BM_FirstAnimation(benchmark::State &state)
{
    for (auto _ : state) {
    }
    const Figures &f = figures();
    if (!f.problem.isEmpty() || !f.animationProblem.isEmpty())
        state.SkipWithError(qPrintable(f.problem + f.animationProblem));
    state.counters["idle_rss_kB"] = double(f.program.rss);
    state.counters["animating_rss_kB"] = double(f.programWithAnimation.rss);
    state.counters["animation_processes_rss_kB"] = double(f.animationProcesses.rss);
    state.counters["animation_processes_pss_kB"] = double(f.animationProcesses.pss);
    state.counters["after_close_rss_kB"] = double(f.programAfterClose.rss);
    state.counters["animation_process_ended"] = f.closed ? 1 : 0;
}
BENCHMARK(BM_FirstAnimation)->Iterations(1);

} // namespace

int main(int argc, char **argv)
{
    // Needs a desktop: X server, window manager, tray host, a keyring for the key and the
    // accessibility bus (without it the program reads no selection).
    if (qgetenv("QT_QPA_PLATFORM") != "xcb" || qEnvironmentVariableIsEmpty("DISPLAY")) {
        if (qEnvironmentVariableIsSet("BRINDLARK_BENCH_IN_SESSION")) {
            std::fprintf(stderr, "bench_idle_memory: the desktop session has no X server\n");
            return 1;
        }
        qputenv("BRINDLARK_BENCH_IN_SESSION", "1");
        const QByteArray script = BRINDLARK_SOURCE_DIR "/tests/support/desktop-session.sh";
        std::vector<char *> arguments{const_cast<char *>(script.constData()), const_cast<char *>("--needs"),
                                      const_cast<char *>("x11,wm,dbus,keyring,atspi,tray"), const_cast<char *>("--")};
        for (int i = 0; i < argc; ++i)
            arguments.push_back(argv[i]);
        arguments.push_back(nullptr);
        ::execv(script.constData(), arguments.data());
        std::perror("desktop-session.sh");
        return 1;
    }
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    RatioBench::Reporter reporter({
        {"idle RSS, program / bare Qt tray program", "BM_IdleRss", 2.0},
        {"idle PSS, program / bare Qt tray program", "BM_IdlePss", 2.0},
    });
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return reporter.exitCode();
}
