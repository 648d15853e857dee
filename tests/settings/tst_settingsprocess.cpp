// The real program on a desktop without a tray: it opens its Settings window at
// start, and a second launch brings that window forward again.
#include <QProcess>
#include <QRegularExpression>
#include <QtTest>

#include <csignal>

namespace {

QString run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(5000))
        return QString();
    return QString::fromUtf8(process.readAllStandardOutput());
}

// The title of the window the window manager says is active; empty when none.
QString activeWindowTitle()
{
    const QString root = run(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("_NET_ACTIVE_WINDOW")});
    const QRegularExpressionMatch id = QRegularExpression(QStringLiteral("0x[0-9a-fA-F]+")).match(root);
    if (!id.hasMatch() || id.captured() == QLatin1String("0x0"))
        return QString();
    const QString name = run(QStringLiteral("xprop"), {QStringLiteral("-id"), id.captured(), QStringLiteral("_NET_WM_NAME"),
                                                       QStringLiteral("WM_NAME")});
    return name;
}

QProcessEnvironment environment()
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The animation view's web engine refuses to run as root in a sandbox; tests only.
    env.insert(QStringLiteral("QTWEBENGINE_DISABLE_SANDBOX"), QStringLiteral("1"));
    return env;
}

} // namespace

class TestSettingsProcess : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void withoutATraySettingsOpensAndComesBack()
    {
        QProcess first;
        first.setProcessEnvironment(environment());
        first.setProcessChannelMode(QProcess::MergedChannels);
        first.start(QStringLiteral(BRINDLARK_PROGRAM), {});
        QVERIFY(first.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(activeWindowTitle().contains(QLatin1String("Brindlark Settings")), 30000);

        // Another window takes the front.
        QProcess other;
        other.start(QStringLiteral("xterm"), {QStringLiteral("-title"), QStringLiteral("another program")});
        QVERIFY(other.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(activeWindowTitle().contains(QLatin1String("another program")), 30000);

        // Opened again: the running one brings its Settings forward.
        QProcess second;
        second.setProcessEnvironment(environment());
        second.start(QStringLiteral(BRINDLARK_PROGRAM), {});
        QVERIFY(second.waitForFinished(20000));
        QCOMPARE(second.exitCode(), 0);
        QTRY_VERIFY_WITH_TIMEOUT(activeWindowTitle().contains(QLatin1String("Brindlark Settings")), 30000);

        other.terminate();
        other.waitForFinished(5000);
        ::kill(pid_t(first.processId()), SIGTERM);
        QVERIFY(first.waitForFinished(20000));
        QCOMPARE(first.exitCode(), 0);
    }
};

QTEST_GUILESS_MAIN(TestSettingsProcess)
#include "tst_settingsprocess.moc"
