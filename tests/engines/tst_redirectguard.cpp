/*
 * Checks which redirect targets `APIOriginRedirects::allows` accepts for a given original address.
 * Each row of allows_data pairs two URLs with the expected verdict, and Qt Test runs allows() once
 * per row. Together the rows require scheme, host and port to match, while path, query and user
 * info may differ.
 */
#include "engines/APIOriginRedirects.h"

#include <QtTest>

class TestRedirectGuard : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void allows_data()
    {
        QTest::addColumn<QUrl>("original");
        QTest::addColumn<QUrl>("target");
        QTest::addColumn<bool>("allowed");

        const QUrl api("https://api.anthropic.com/v1/messages");
        QTest::newRow("other path") << api << QUrl("https://api.anthropic.com/v2/messages?x=1") << true;
        QTest::newRow("same address") << api << api << true;
        QTest::newRow("host letter case") << api << QUrl("https://API.Anthropic.com/v1/messages") << true;
        QTest::newRow("plain http") << api << QUrl("http://api.anthropic.com/v1/messages") << false;
        // Host and written port match here, so the scheme alone decides: even a move from http to
        // https is refused.
        QTest::newRow("to https") << QUrl("http://127.0.0.1:8080/a") << QUrl("https://127.0.0.1:8080/a") << false;
        QTest::newRow("other host") << api << QUrl("https://evil.example/v1/messages") << false;
        QTest::newRow("sub-domain") << api << QUrl("https://x.api.anthropic.com/v1/messages") << false;
        QTest::newRow("other port") << api << QUrl("https://api.anthropic.com:8443/v1/messages") << false;
        // 443 is the https default, yet a port written on one side and absent on the other counts
        // as a difference. The next row holds this the other way round.
        QTest::newRow("port only in target") << api << QUrl("https://api.anthropic.com:443/v1/messages") << false;
        QTest::newRow("port only in original") << QUrl("https://api.anthropic.com:443/") << api << false;
        QTest::newRow("same explicit port") << QUrl("http://127.0.0.1:5000/a") << QUrl("http://127.0.0.1:5000/b") << true;
        QTest::newRow("user info ignored") << api << QUrl("https://someone@api.anthropic.com/v1/messages") << true;
        QTest::newRow("no target") << api << QUrl() << false;
        QTest::newRow("no original") << QUrl() << api << false;
        QTest::newRow("file scheme") << api << QUrl("file:///etc/passwd") << false;
    }

    void allows()
    {
        QFETCH(QUrl, original);
        QFETCH(QUrl, target);
        QFETCH(bool, allowed);
        QCOMPARE(APIOriginRedirects::allows(original, target), allowed);
    }
};

QTEST_GUILESS_MAIN(TestRedirectGuard)
#include "tst_redirectguard.moc"
