#include "LogCapture.h"
#include "platform/Log.h"

#include <QProcess>
#include <QTest>

class TestLog : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void rendersPublicAndHidesPrivate()
    {
        LogCapture capture;
        appLogger().info(QStringLiteral("capture from %1 via %2: %3 characters"),
                         {Logger::priv(QStringLiteral("Secret Notes")), Logger::pub("accessibility"), Logger::pub(42)});
        QCOMPARE(capture.lines().size(), 1);
        QCOMPARE(capture.lines().first().category, QStringLiteral("app"));
        QCOMPARE(capture.lines().first().text, QStringLiteral("capture from <private> via accessibility: 42 characters"));
        QVERIFY(!capture.contains(QStringLiteral("Secret")));
    }

    void argumentsAreNotExpandedTwice()
    {
        // A public argument that itself holds "%2" stays as it is.
        QCOMPARE(Logger::render(QStringLiteral("%1 and %2"), {Logger::pub("%2"), Logger::pub("b")}),
                 QStringLiteral("%2 and b"));
        QCOMPARE(Logger::render(QStringLiteral("100% sure, %3 missing"), {Logger::pub("a")}),
                 QStringLiteral("100% sure, %3 missing"));
    }

    void errorLevel()
    {
        LogCapture capture;
        Logger(QStringLiteral("store")).error(QStringLiteral("write failed"));
        QCOMPARE(capture.lines().first().level, Logger::Level::Error);
        QCOMPARE(capture.lines().first().category, QStringLiteral("store"));
    }

    // The real sink (stderr without a journal) never prints a private value.
    void privateNeverReachesStderr()
    {
        if (qEnvironmentVariableIsSet("BRINDLARK_LOG_CHILD")) {
            appLogger().info(QStringLiteral("text %1"), {Logger::priv(QStringLiteral("hunter2"))});
            return;
        }
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("BRINDLARK_LOG_CHILD"), QStringLiteral("1"));
        child.setProcessEnvironment(env);
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("privateNeverReachesStderr")});
        QVERIFY(child.waitForFinished(30000));
        const QByteArray all = child.readAllStandardError() + child.readAllStandardOutput();
        QVERIFY(!all.contains("hunter2"));
    }
};

QTEST_GUILESS_MAIN(TestLog)
#include "tst_log.moc"
