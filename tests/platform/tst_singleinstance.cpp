// One running program per user, with real processes: later launches hand their
// arguments to the running one; a socket left by a dead one does not block the
// next; the socket is the owner's only; a quit signal saves the history.
#include "history/CardStore.h"
#include "platform/Clock.h"
#include "platform/SingleInstance.h"

#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

class TestSingleInstance : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void laterLaunchesHandOver_data();
    void laterLaunchesHandOver();
    void quitSignalSavesTheHistory();
    void socketLeftBehindIsReplaced();
    void socketIsTheOwnersOnly();
    void launchLock_data();
    void launchLock();
    void frames_data();
    void frames();

private:
    // Starts the running instance and waits for "ready".
    bool startPrimary();
    // A later launch with these arguments; its output.
    QByteArray launch(const QStringList &arguments);
    // The running instance's lines up to "handled".
    QStringList linesUntilHandled();
    QProcessEnvironment environment() const;

    std::unique_ptr<QTemporaryDir> m_runtime;
    std::unique_ptr<QTemporaryDir> m_history;
    std::unique_ptr<QProcess> m_primary;
    const QString m_name = QStringLiteral("brindlark-test");
};

QProcessEnvironment TestSingleInstance::environment() const
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_runtime->path());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    return env;
}

void TestSingleInstance::init()
{
    m_runtime = std::make_unique<QTemporaryDir>();
    m_history = std::make_unique<QTemporaryDir>();
    QVERIFY(m_runtime->isValid() && m_history->isValid());
    QFile::setPermissions(m_runtime->path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

void TestSingleInstance::cleanup()
{
    if (m_primary && m_primary->state() != QProcess::NotRunning) {
        m_primary->kill();
        m_primary->waitForFinished(5000);
    }
    m_primary.reset();
}

bool TestSingleInstance::startPrimary()
{
    m_primary = std::make_unique<QProcess>();
    m_primary->setProcessEnvironment(environment());
    m_primary->start(QStringLiteral(INSTANCE_HELPER), {m_name, m_history->path()});
    if (!m_primary->waitForStarted(5000))
        return false;
    while (m_primary->state() == QProcess::Running) {
        if (!m_primary->canReadLine() && !m_primary->waitForReadyRead(10000))
            return false;
        while (m_primary->canReadLine())
            if (m_primary->readLine().trimmed() == "ready")
                return true;
    }
    return false;
}

QByteArray TestSingleInstance::launch(const QStringList &arguments)
{
    QProcess later;
    later.setProcessEnvironment(environment());
    later.start(QStringLiteral(INSTANCE_HELPER), QStringList{m_name, m_history->path()} + arguments);
    if (!later.waitForFinished(10000))
        return "timed out";
    return later.readAllStandardOutput().trimmed() + (later.exitCode() == 0 ? "" : " (failed)");
}

QStringList TestSingleInstance::linesUntilHandled()
{
    QStringList lines;
    while (true) {
        while (m_primary->canReadLine()) {
            const QString line = QString::fromUtf8(m_primary->readLine().trimmed());
            if (line == QLatin1String("handled"))
                return lines;
            lines << line;
        }
        if (!m_primary->waitForReadyRead(10000))
            return lines << QStringLiteral("(no answer)");
    }
}

void TestSingleInstance::laterLaunchesHandOver_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QStringList>("outcome");

    QTest::newRow("a sign-in link reaches the account")
        << QStringList{"brindlark://activate?code=k-123"} << QStringList{"sign-in k-123"};
    QTest::newRow("nothing: opened again") << QStringList() << QStringList{"settings shown"};
    QTest::newRow("a link of another scheme: ignored")
        << QStringList{"https://activate/?code=k-123"} << QStringList();
    QTest::newRow("another host: ignored") << QStringList{"brindlark://other?code=k-123"} << QStringList();
    QTest::newRow("at log-in while running: opened again") << QStringList{"--autostart"} << QStringList{"settings shown"};
}

void TestSingleInstance::laterLaunchesHandOver()
{
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, outcome);

    QVERIFY(startPrimary());
    QCOMPARE(launch(arguments), QByteArray("handed over"));
    QCOMPARE(linesUntilHandled(), outcome);
    // The running one goes on answering.
    QCOMPARE(launch({QStringLiteral("brindlark://activate?code=again")}), QByteArray("handed over"));
    QCOMPARE(linesUntilHandled(), QStringList{"sign-in again"});
}

void TestSingleInstance::quitSignalSavesTheHistory()
{
    QVERIFY(startPrimary());
    ::kill(pid_t(m_primary->processId()), SIGTERM);
    QVERIFY(m_primary->waitForFinished(10000));
    QCOMPARE(m_primary->exitStatus(), QProcess::NormalExit);
    // A clean end: a leak report or a failed save would change the code.
    QCOMPARE(m_primary->exitCode(), 0);
    CardStore store(Clock::system(), m_history->path());
    store.load();
    QCOMPARE(store.cards().size(), 1);
    QCOMPARE(store.cards().constFirst().snippet, QStringLiteral("a question asked before quitting"));
}

void TestSingleInstance::socketLeftBehindIsReplaced()
{
    QVERIFY(startPrimary());
    ::kill(pid_t(m_primary->processId()), SIGKILL);
    QVERIFY(m_primary->waitForFinished(10000));
    const QString socket = m_runtime->filePath(m_name + QStringLiteral(".socket"));
    QVERIFY(QFileInfo::exists(socket));
    // The next launch finds nobody behind the socket and becomes the running one.
    QVERIFY(startPrimary());
    QCOMPARE(launch({}), QByteArray("handed over"));
    QCOMPARE(linesUntilHandled(), QStringList{"settings shown"});
}

void TestSingleInstance::socketIsTheOwnersOnly()
{
    QVERIFY(startPrimary());
    const QFileInfo socket(m_runtime->filePath(m_name + QStringLiteral(".socket")));
    QVERIFY(socket.exists());
    const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup
                                            | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    QCOMPARE(socket.permissions() & others, QFileDevice::Permissions());
}

void TestSingleInstance::launchLock_data()
{
    QTest::addColumn<bool>("held");
    QTest::addColumn<SingleInstance::Role>("role");
    // A lock file left by a launch that died is no lock at all.
    QTest::newRow("left behind") << false << SingleInstance::Role::Primary;
    // While another launch decides, this one waits; with nobody to hand over to, it fails.
    QTest::newRow("held by another launch") << true << SingleInstance::Role::Failed;
}

void TestSingleInstance::launchLock()
{
    QFETCH(bool, held);
    QFETCH(SingleInstance::Role, role);

    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_runtime->path()));
    SingleInstance instance(m_name);
    const QByteArray lockPath = QFile::encodeName(instance.socketPath() + QStringLiteral(".lock"));
    const int fd = ::open(lockPath.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    QVERIFY(fd >= 0);
    QCOMPARE(::write(fd, "4242\nbrindlark\nelsewhere\n", 25), ssize_t(25));
    if (held)
        QCOMPARE(::flock(fd, LOCK_EX | LOCK_NB), 0);
    QCOMPARE(instance.claim({}, 300), role);
    ::close(fd);
    qunsetenv("XDG_RUNTIME_DIR");
}

void TestSingleInstance::frames_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("complete");
    QTest::addColumn<QStringList>("arguments");

    const QByteArray good = SingleInstance::encode({QStringLiteral("brindlark://activate?code=x"), QStringLiteral("é")});
    QTest::newRow("whole") << good << true << QStringList{"brindlark://activate?code=x", "é"};
    QTest::newRow("cut short") << good.left(good.size() - 1) << false << QStringList();
    QTest::newRow("only the length") << good.left(3) << false << QStringList();
    QTest::newRow("not JSON") << QByteArray("\0\0\0\3abc", 7) << true << QStringList();
    QTest::newRow("not texts") << QByteArray("\0\0\0\3[1]", 7) << true << QStringList();
    QTest::newRow("too long to read") << QByteArray("\x7f\xff\xff\xff", 4) << true << QStringList();
}

void TestSingleInstance::frames()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, complete);
    QFETCH(QStringList, arguments);

    const auto decoded = SingleInstance::decode(bytes);
    QCOMPARE(bool(decoded), complete);
    if (decoded) {
        QCOMPARE(decoded->first, arguments);
        // A bad frame takes no bytes: the connection is dropped.
        QCOMPARE(decoded->second == 0, arguments.isEmpty());
    }
}

QTEST_GUILESS_MAIN(TestSingleInstance)
#include "tst_singleinstance.moc"
