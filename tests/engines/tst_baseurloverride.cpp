#include "engines/AnthropicEngine.h"

#include "LogCapture.h"

#include <QtTest>

// ANTHROPIC_BASE_URL moves answers to another address; only one that keeps the key
// encrypted on the network, or on this computer, is taken.
class TestBaseUrlOverride : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void acceptedBaseUrl_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("accepted");

        QTest::newRow("https") << "https://llm-gateway.example.com" << true;
        QTest::newRow("https with a path") << "https://example.com/anthropic/" << true;
        QTest::newRow("https upper-case scheme") << "HTTPS://example.com" << true;
        QTest::newRow("spaces around") << "  https://example.com  " << true;
        QTest::newRow("http 127.0.0.1") << "http://127.0.0.1:8080" << true;
        QTest::newRow("http elsewhere in 127/8") << "http://127.4.5.6:9" << true;
        QTest::newRow("http localhost") << "http://localhost:4010" << true;
        QTest::newRow("http LOCALHOST") << "http://LOCALHOST" << true;
        QTest::newRow("http ::1") << "http://[::1]:4010" << true;

        QTest::newRow("http to a host name") << "http://example.com" << false;
        QTest::newRow("http to a private address") << "http://10.0.0.1:80" << false;
        QTest::newRow("http to 0.0.0.0") << "http://0.0.0.0:80" << false;
        QTest::newRow("http to a name ending in localhost") << "http://evil-localhost" << false;
        QTest::newRow("http to localhost as a subdomain") << "http://localhost.example.com" << false;
        QTest::newRow("loopback-looking user info") << "http://127.0.0.1@example.com" << false;
        QTest::newRow("other scheme") << "ftp://localhost/" << false;
        QTest::newRow("websocket") << "ws://127.0.0.1" << false;
        QTest::newRow("no host") << "https:///v1" << false;
        QTest::newRow("no scheme") << "api.anthropic.com" << false;
        QTest::newRow("not an address") << "https://exa mple.com" << false;
        QTest::newRow("empty") << "" << false;
    }

    void acceptedBaseUrl()
    {
        QFETCH(QString, value);
        QFETCH(bool, accepted);
        const std::optional<QUrl> url = AnthropicEngine::acceptedBaseUrl(value);
        QCOMPARE(url.has_value(), accepted);
        if (accepted)
            QCOMPARE(*url, QUrl(value.trimmed()));
    }

    // The request goes under the override's path, as the official clients do it.
    void requestUnderOverride()
    {
        const AnthropicEngine engine(QStringLiteral("sk-test"), *AnthropicEngine::acceptedBaseUrl(
                                                                    QStringLiteral("https://example.com/anthropic/")));
        QCOMPARE(engine.makeRequest({}).request.url(), QUrl(QStringLiteral("https://example.com/anthropic/v1/messages")));
    }

    // Unset, the public address; set, the override, said once in the log with its
    // address; refused values fall back to the public address (the first call of
    // the process decides what is logged).
    void environment()
    {
        qunsetenv("ANTHROPIC_BASE_URL");
        QCOMPARE(AnthropicEngine::apiBaseUrl(), QUrl(QStringLiteral("https://api.anthropic.com")));

        LogCapture log;
        qputenv("ANTHROPIC_BASE_URL", "http://127.0.0.1:4010");
        QCOMPARE(AnthropicEngine::apiBaseUrl(), QUrl(QStringLiteral("http://127.0.0.1:4010")));
        QCOMPARE(AnthropicEngine::apiBaseUrl(), QUrl(QStringLiteral("http://127.0.0.1:4010")));
        QCOMPARE(log.lines().size(), 1);
        QVERIFY(log.lines().first().text.contains(QStringLiteral("http://127.0.0.1:4010")));
        QVERIFY(log.lines().first().text.contains(QStringLiteral("ANTHROPIC_BASE_URL")));

        qputenv("ANTHROPIC_BASE_URL", "http://user:secret@example.com");
        QCOMPARE(AnthropicEngine::apiBaseUrl(), QUrl(QStringLiteral("https://api.anthropic.com")));
        qunsetenv("ANTHROPIC_BASE_URL");
    }

    // The refusal's log line never shows a password the value carried.
    void refusalHidesUserInfo()
    {
        // A fresh process decides what is logged: run this test binary again for it.
        if (qEnvironmentVariableIsSet("BASE_URL_CHILD")) {
            LogCapture log;
            QCOMPARE(AnthropicEngine::apiBaseUrl(), QUrl(QStringLiteral("https://api.anthropic.com")));
            QCOMPARE(log.lines().size(), 1);
            QVERIFY(log.lines().first().level == Logger::Level::Error);
            QVERIFY(log.lines().first().text.contains(QStringLiteral("http://example.com")));
            QVERIFY(!log.lines().first().text.contains(QStringLiteral("secret")));
            return;
        }
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("BASE_URL_CHILD"), QStringLiteral("1"));
        env.insert(QStringLiteral("ANTHROPIC_BASE_URL"), QStringLiteral("http://user:secret@example.com"));
        child.setProcessEnvironment(env);
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("refusalHidesUserInfo")});
        QVERIFY(child.waitForFinished(20000));
        QVERIFY2(child.exitCode() == 0, child.readAllStandardOutput().constData());
    }
};

QTEST_GUILESS_MAIN(TestBaseUrlOverride)
#include "tst_baseurloverride.moc"
