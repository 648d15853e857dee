// Checks the desktop session that tests/support/desktop-session.sh starts, with every service.
#include <QApplication>
#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusReply>
#include <QDir>
#include <QFileInfo>
#include <QSystemTrayIcon>
#include <QTest>

class TestDesktopSession : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void scratchFolders()
    {
        const QString home = qEnvironmentVariable("HOME");
        QVERIFY(home.contains(QStringLiteral("brindlark-session.")));
        const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
        // The runtime folder is compared with the parent of HOME, so it may lie beside HOME and
        // need not be inside it.
        QVERIFY(runtime.startsWith(QFileInfo(home).path()));
        // In Qt's permission flags each hex digit is one class of user: 0x0070 is the group and
        // 0x0007 everyone else. The masked result must be empty, as with mode 0700.
        QCOMPARE(QFileInfo(runtime).permissions() & 0x0077, QFileDevice::Permissions());
        QVERIFY(qEnvironmentVariable("XDG_CONFIG_HOME").startsWith(home));
        QVERIFY(qEnvironmentVariable("XDG_DATA_HOME").startsWith(home));
    }

    void x11WithWindowManager()
    {
        QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
        // A display name that starts with a colon names no host, so the X server is a local one.
        QVERIFY(qEnvironmentVariable("DISPLAY").startsWith(u':'));
    }

    void trayHost()
    {
        // The tray host may register after the test starts, so this polls for up to five seconds.
        QTRY_VERIFY_WITH_TIMEOUT(QSystemTrayIcon::isSystemTrayAvailable(), 5000);
    }

    void keyringOnThePrivateBus()
    {
        QVERIFY(qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS").contains(qEnvironmentVariable("XDG_RUNTIME_DIR")));
        QDBusInterface secrets(QStringLiteral("org.freedesktop.secrets"), QStringLiteral("/org/freedesktop/secrets"),
                               QStringLiteral("org.freedesktop.Secret.Service"));
        // The service answers with the path "/" when the alias has no collection. A valid reply is
        // therefore not enough, and the path is checked as well.
        QDBusReply<QDBusObjectPath> alias = secrets.call(QStringLiteral("ReadAlias"), QStringLiteral("default"));
        QVERIFY2(alias.isValid(), qPrintable(alias.error().message()));
        QVERIFY(alias.value().path().contains(QStringLiteral("/collection/")));
    }

    void accessibilityBusEnabled()
    {
        QDBusInterface bus(QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
                           QStringLiteral("org.a11y.Status"));
        // If the property cannot be read, toBool() gives false and the comparison fails too.
        QCOMPARE(bus.property("IsEnabled").toBool(), true);
    }
};

QTEST_MAIN(TestDesktopSession)
#include "tst_desktopsession.moc"
