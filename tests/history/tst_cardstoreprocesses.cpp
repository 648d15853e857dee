#include "history/CardStore.h"

#include "platform/Clock.h"

#include <QDir>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

// The history survives the ways a process ends: killed outright in the middle
// of a stream of saves, or told to quit by a signal (a logout sends SIGTERM).
class TestCardStoreProcesses : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void killedWriterLeavesALoadableFile()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        int previous = -1;
        // Kill at a different moment each round: before, during and between writes.
        for (int round = 0; round < 6; ++round) {
            QProcess writer;
            writer.start(QStringLiteral(HISTORY_WRITER), {QStringLiteral("stream"), dir.path()});
            QVERIFY(writer.waitForStarted());
            // Let it finish at least one save, then kill it at a random point after that.
            QVERIFY(writer.waitForReadyRead(10000));
            QTest::qWait(QRandomGenerator::global()->bounded(1, 60));
            ::kill(pid_t(writer.processId()), SIGKILL);
            QVERIFY(writer.waitForFinished(10000));
            QCOMPARE(writer.exitStatus(), QProcess::CrashExit);
            const QList<QByteArray> done = writer.readAllStandardOutput().trimmed().split('\n');

            CardStore store(Clock::system(), dir.path());
            store.load();
            // Every finished save is there; the file is never half written.
            QVERIFY2(store.cards().size() > previous, qPrintable(QString::number(store.cards().size())));
            QVERIFY(store.cards().size() >= done.size());
            QVERIFY(QDir(dir.path()).entryList({QStringLiteral("cards.json.unreadable-*")}).isEmpty());
            previous = int(store.cards().size());
        }
    }

    void quitSignalSavesTheHistory_data()
    {
        QTest::addColumn<int>("signalNumber");
        QTest::newRow("SIGTERM") << int(SIGTERM);
        QTest::newRow("SIGINT") << int(SIGINT);
        QTest::newRow("SIGHUP") << int(SIGHUP);
    }
    void quitSignalSavesTheHistory()
    {
        QFETCH(int, signalNumber);
        QTemporaryDir dir;
        QProcess child;
        child.start(QStringLiteral(HISTORY_WRITER), {QStringLiteral("quit"), dir.path()});
        QVERIFY(child.waitForStarted());
        QVERIFY(child.waitForReadyRead(10000));
        QCOMPARE(child.readAllStandardOutput(), QByteArray("ready\n"));
        // Sent well inside the one-second save delay: only the quit can have saved it.
        ::kill(pid_t(child.processId()), signalNumber);
        QVERIFY(child.waitForFinished(10000));
        QCOMPARE(child.exitStatus(), QProcess::NormalExit);
        QCOMPARE(child.exitCode(), 0);
        CardStore store(Clock::system(), dir.path());
        store.load();
        QCOMPARE(store.cards().size(), 1);
        QCOMPARE(store.cards().first().turns.first().state, TurnState(TurnState::Stopped));
    }
};

QTEST_GUILESS_MAIN(TestCardStoreProcesses)
#include "tst_cardstoreprocesses.moc"
