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

    // The same with the saves written on the worker thread of a full history while
    // an answer streams: whatever moment the kill lands on, the file loads and holds
    // the card of the round, which at least one finished save wrote.
    void killedBackgroundWriterLeavesALoadableFile()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        for (int round = 0; round < 5; ++round) {
            QProcess writer;
            writer.start(QStringLiteral(HISTORY_WRITER),
                         {QStringLiteral("background"), dir.path(), QString::number(round)});
            QVERIFY(writer.waitForStarted());
            QByteArray output;
            QTRY_VERIFY_WITH_TIMEOUT((output += writer.readAllStandardOutput()).contains("saved\n"), 30000);
            QTest::qWait(QRandomGenerator::global()->bounded(1, 300));
            ::kill(pid_t(writer.processId()), SIGKILL);
            QVERIFY(writer.waitForFinished(10000));
            QCOMPARE(writer.exitStatus(), QProcess::CrashExit);

            CardStore store(Clock::system(), dir.path());
            store.load();
            QCOMPARE(store.cards().size(), CardStore::maximumCards);
            QCOMPARE(store.cards().last().snippet, QStringLiteral("round %1").arg(round));
            QVERIFY(QDir(dir.path()).entryList({QStringLiteral("cards.json.unreadable-*")}).isEmpty());
        }
    }

    // A quit signal that arrives while saves of a full history run on the worker
    // thread: the program waits for the running one, then writes the newest state.
    void quitSignalDuringABackgroundSaveKeepsTheNewestState()
    {
        int busyRounds = 0;
        for (int round = 0; round < 3; ++round) {
            QTemporaryDir dir;
            QProcess child;
            child.start(QStringLiteral(HISTORY_WRITER), {QStringLiteral("quitbusy"), dir.path()});
            QVERIFY(child.waitForStarted());
            QByteArray output;
            QTRY_VERIFY_WITH_TIMEOUT((output += child.readAllStandardOutput()).contains("ready\n"), 30000);
            QTest::qWait(QRandomGenerator::global()->bounded(1, 100));
            ::kill(pid_t(child.processId()), SIGTERM);
            QVERIFY(child.waitForFinished(30000));
            QCOMPARE(child.exitStatus(), QProcess::NormalExit);
            QCOMPARE(child.exitCode(), 0);
            output += child.readAllStandardOutput();
            const QList<QByteArray> lines = output.trimmed().split('\n');
            QVERIFY2(lines.size() >= 3, output.constData());
            QVERIFY(lines.last().startsWith("final "));
            busyRounds += lines.at(lines.size() - 2) == "busy" ? 1 : 0;
            const int finalLength = lines.last().mid(6).toInt();
            QVERIFY(finalLength > 0);

            CardStore store(Clock::system(), dir.path());
            store.load();
            QCOMPARE(store.cards().size(), CardStore::maximumCards);
            QCOMPARE(store.cards().last().turns.first().answer.size(), finalLength);
            QCOMPARE(store.cards().last().turns.first().state, TurnState(TurnState::Stopped));
        }
        // Saves follow each other without a pause there: most quits land on one.
        QVERIFY(busyRounds > 0);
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
