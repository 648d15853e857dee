// The real program on a scratch desktop: it starts once, a second launch hands
// over and ends, a sign-in link is never written to the log, and a quit signal
// ends it the normal way with the history written, even with requests in flight.
#include "FakeHttpServer.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>

class TestStartupProcess : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void oneInstance();
    void quitWithRequestsInFlight_data();
    void quitWithRequestsInFlight();

private:
    static QProcessEnvironment environment();
    // Runs secret-tool with `arguments`, `input` on its standard input; true when it succeeded.
    static bool secretTool(const QStringList &arguments, const QByteArray &input = {});
    // Reads the running program's output until a line contains `text`.
    static bool waitForLine(QProcess &program, QByteArray &seen, const QByteArray &text);
};

QProcessEnvironment TestStartupProcess::environment()
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The animation view's web engine refuses to run as root in a sandbox; tests only.
    env.insert(QStringLiteral("QTWEBENGINE_DISABLE_SANDBOX"), QStringLiteral("1"));
    return env;
}

bool TestStartupProcess::secretTool(const QStringList &arguments, const QByteArray &input)
{
    QProcess tool;
    tool.start(QStringLiteral("secret-tool"), arguments);
    if (!tool.waitForStarted())
        return false;
    tool.write(input);
    tool.closeWriteChannel();
    return tool.waitForFinished(20000) && tool.exitStatus() == QProcess::NormalExit && tool.exitCode() == 0;
}

bool TestStartupProcess::waitForLine(QProcess &program, QByteArray &seen, const QByteArray &text)
{
    QElapsedTimer waited;
    waited.start();
    while (!seen.contains(text)) {
        if (waited.elapsed() > 20000 || program.state() != QProcess::Running)
            return false;
        program.waitForReadyRead(200);
        seen += program.readAll();
    }
    return true;
}

void TestStartupProcess::oneInstance()
{
    QProcess first;
    first.setProcessEnvironment(environment());
    first.setProcessChannelMode(QProcess::MergedChannels);
    first.start(QStringLiteral(BRINDLARK_PROGRAM), {});
    QVERIFY(first.waitForStarted());
    QByteArray output;
    QVERIFY2(waitForLine(first, output, "started: "), output.constData());

    // Opened again: handed over, and the running one shows its Settings.
    QProcess second;
    second.setProcessEnvironment(environment());
    second.start(QStringLiteral(BRINDLARK_PROGRAM), {});
    QVERIFY(second.waitForFinished(20000));
    QCOMPARE(second.exitStatus(), QProcess::NormalExit);
    QCOMPARE(second.exitCode(), 0);
    QVERIFY2(waitForLine(first, output, "opened again while running"), output.constData());

    // A sign-in link: handed over; its code never reaches the log.
    QProcess link;
    link.setProcessEnvironment(environment());
    link.setProcessChannelMode(QProcess::MergedChannels);
    link.start(QStringLiteral(BRINDLARK_PROGRAM), {QStringLiteral("brindlark://activate?code=never-logged-42")});
    QVERIFY(link.waitForFinished(20000));
    QCOMPARE(link.exitCode(), 0);

    ::kill(pid_t(first.processId()), SIGTERM);
    QVERIFY(first.waitForFinished(20000));
    output += first.readAll();
    QCOMPARE(first.exitStatus(), QProcess::NormalExit);
    QCOMPARE(first.exitCode(), 0);
    QVERIFY(!output.contains("never-logged-42"));
    QVERIFY(!link.readAll().contains("never-logged-42"));
    // The history was written on the way out.
    const QString history = QDir::home().filePath(QStringLiteral(".local/share/Brindlark/cards.json"));
    QVERIFY2(QFile::exists(history), qPrintable(history));
}

void TestStartupProcess::quitWithRequestsInFlight_data()
{
    QTest::addColumn<int>("signalNumber");
    QTest::newRow("SIGTERM, a logout") << SIGTERM;
    QTest::newRow("SIGINT, Ctrl+C") << SIGINT;
    QTest::newRow("SIGHUP, the terminal gone") << SIGHUP;
}

// A server that takes every request and never finishes a reply: at the signal the
// first-launch report, the configuration's fetch and the answers' pre-opened
// connection are all still open. The program ends the normal way all the same. Run
// in a build with AddressSanitizer, a reply or request left behind at the end makes
// the exit code non-zero.
void TestStartupProcess::quitWithRequestsInFlight()
{
    QFETCH(int, signalNumber);
    FakeHttpServer server;
    QVERIFY(server.listen());
    server.setFallback([](const FakeHttpServer::Request &) {
        FakeHttpServer::Response held;
        held.ending = FakeHttpServer::Ending::StayOpen;
        return held;
    });
    // A first launch (so the report goes out), with a key (so the answers' connection opens early).
    const QStringList account{QStringLiteral("service"), QStringLiteral("app.brindlark"), QStringLiteral("account")};
    QVERIFY(secretTool(QStringList{QStringLiteral("clear")} + account + QStringList{QStringLiteral("pairing-code")}));
    QVERIFY(secretTool(QStringList{QStringLiteral("store"), QStringLiteral("--label=key")} + account
                           + QStringList{QStringLiteral("anthropic-api-key")},
                       "sk-ant-api03-quit-test-0123456789"));
    QTemporaryDir home;
    QVERIFY(home.isValid());
    QProcessEnvironment env = environment();
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), home.filePath(QStringLiteral("cache")));
    env.insert(QStringLiteral("BRINDLARK_API_URL"), server.url().toString());
    env.insert(QStringLiteral("ANTHROPIC_BASE_URL"), server.url().toString());

    QProcess program;
    program.setProcessEnvironment(env);
    program.setProcessChannelMode(QProcess::MergedChannels);
    program.start(QStringLiteral(BRINDLARK_PROGRAM), {});
    QVERIFY(program.waitForStarted());
    QByteArray output;
    QVERIFY2(waitForLine(program, output, "started: "), output.constData());
    QTRY_COMPARE_WITH_TIMEOUT(server.requests(QStringLiteral("/api/v1/metrics/first-launch")).size(), 1, 20000);
    QTRY_COMPARE_WITH_TIMEOUT(server.requests(QStringLiteral("/api/v1/config")).size(), 1, 20000);
    QTRY_VERIFY_WITH_TIMEOUT(server.connectionCount() >= 3, 20000);
    QCOMPARE(server.clientCloseCount(), 0);

    ::kill(pid_t(program.processId()), signalNumber);
    QVERIFY(program.waitForFinished(20000));
    output += program.readAll();
    QVERIFY2(output.contains("quitting on signal " + QByteArray::number(signalNumber)), output.constData());
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QVERIFY2(program.exitCode() == 0, output.constData());
    QVERIFY(QFile::exists(home.filePath(QStringLiteral("data/Brindlark/cards.json"))));
}

QTEST_GUILESS_MAIN(TestStartupProcess)
#include "tst_startupprocess.moc"
