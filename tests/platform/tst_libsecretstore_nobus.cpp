#include "platform/LibsecretStore.h"

#include <QTest>

// With no session bus at all there is no Secret Service: every answer is "unavailable".
class TestLibsecretStoreWithoutBus : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // Never reach the keyring of whoever runs the tests.
        qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/brindlark-test-bus");
        qunsetenv("DISPLAY");
    }

    void everythingIsUnavailable()
    {
        LibsecretStore store;
        QCOMPARE(store.read(QStringLiteral("anthropic-api-key")).status, SecretStore::Status::Unavailable);
        QCOMPARE(store.presence(QStringLiteral("anthropic-api-key")), SecretStore::Status::Unavailable);
        QVERIFY(!store.write(QStringLiteral("anthropic-api-key"), QStringLiteral("value")));
        QVERIFY(!store.write(QStringLiteral("anthropic-api-key"), QString()));
    }

    void earlyPresenceIsUnavailable()
    {
        LibsecretStore store;
        store.prepareInBackground({QStringLiteral("anthropic-api-key")});
        QCOMPARE(store.presence(QStringLiteral("anthropic-api-key")), SecretStore::Status::Unavailable);
    }
};

QTEST_GUILESS_MAIN(TestLibsecretStoreWithoutBus)
#include "tst_libsecretstore_nobus.moc"
