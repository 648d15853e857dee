// The real program on a scratch desktop: it starts once, a second launch hands
// over and ends, a sign-in link is never written to the log, and a quit signal
// ends it the normal way with the history written.
#include <QDir>
#include <QProcess>
#include <QtTest>

#include <csignal>

class TestStartupProcess : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void oneInstance();

private:
    static QProcessEnvironment environment();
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

QTEST_GUILESS_MAIN(TestStartupProcess)
#include "tst_startupprocess.moc"
