// The service's address rule, its environment override, the hosted switch, the
// keyring names, request addresses and the failure sentences.
#include "LogCapture.h"
#include "platform/BuildInfo.h"
#include "service/ServiceConfig.h"
#include "service/ServiceErrors.h"

#include <QtTest>

class TestServiceConfig : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void addressRule_data();
    void addressRule();
    void environmentOverride_data();
    void environmentOverride();
    void hostedSwitch_data();
    void hostedSwitch();
    void accountNamesAndAddresses_data();
    void accountNamesAndAddresses();
    void serviceErrorMessage_data();
    void serviceErrorMessage();
    void networkErrorMessage_data();
    void networkErrorMessage();
};

void TestServiceConfig::addressRule_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("accepted");

    QTest::newRow("https") << "https://api.brindlark.app" << true;
    QTest::newRow("https with trailing slash") << "https://api.brindlark.app/" << true;
    QTest::newRow("https with a path") << "https://example.org/brindlark/" << true;
    QTest::newRow("capitals") << "HTTPS://API.Brindlark.APP/" << true;
    QTest::newRow("reserved letters without the dot") << "https://xanthropic.com" << true;
    QTest::newRow("with a port") << "https://api.brindlark.app:8443/" << true;
    QTest::newRow("plain http") << "http://api.brindlark.app" << false;
    QTest::newRow("plain http to loopback (build key)") << "http://127.0.0.1:8080/" << false;
    QTest::newRow("no scheme") << "api.brindlark.app" << false;
    QTest::newRow("other scheme") << "ftp://api.brindlark.app" << false;
    QTest::newRow("user") << "https://user@api.brindlark.app" << false;
    QTest::newRow("user and password") << "https://user:pw@api.brindlark.app" << false;
    QTest::newRow("query") << "https://api.brindlark.app/?a=1" << false;
    QTest::newRow("empty query") << "https://api.brindlark.app/?" << false;
    QTest::newRow("fragment") << "https://api.brindlark.app/#top" << false;
    QTest::newRow("host of dots") << "https://.../" << false;
    QTest::newRow("reserved domain") << "https://anthropic.com" << false;
    QTest::newRow("reserved domain in capitals") << "https://ANTHROPIC.com" << false;
    QTest::newRow("subdomain of the reserved domain") << "https://api.anthropic.com" << false;
    QTest::newRow("reserved domain, trailing dot") << "https://anthropic.com." << false;
    QTest::newRow("subdomain, trailing dot") << "https://api.anthropic.com./v1" << false;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("unparsable") << "https://exa mple.org" << false;
}

void TestServiceConfig::addressRule()
{
    QFETCH(QString, text);
    QFETCH(bool, accepted);
    QCOMPARE(ServiceConfig::acceptedAddress(text).has_value(), accepted);

    // Through the build's keys: a refused address is no service at all.
    const BuildInfo build({{QString::fromLatin1(BuildInfo::apiURLKey), text},
                           {QString::fromLatin1(BuildInfo::hostedAnswersEnabledKey), QStringLiteral("1")}},
                          QStringLiteral("1.2.3"));
    const ServiceConfig config = ServiceConfig::fromBuild(build, QProcessEnvironment());
    QCOMPARE(config.apiBaseURL().has_value(), accepted);
    QCOMPARE(config.hostedAnswersEnabled(), accepted);
    if (accepted)
        QCOMPARE(config.apiBaseText(), text); // kept exactly as written
}

void TestServiceConfig::environmentOverride_data()
{
    QTest::addColumn<QString>("built");
    QTest::addColumn<QString>("variable"); // "-": not set
    QTest::addColumn<QString>("base");     // "": no service
    QTest::addColumn<bool>("logsRefusal");

    const QString built = QStringLiteral("https://api.brindlark.app/");
    QTest::newRow("not set: the build's") << built << "-" << built << false;
    QTest::newRow("https replaces the build's") << built << "https://staging.example.org/" << "https://staging.example.org/" << false;
    QTest::newRow("http to 127.0.0.1") << built << "http://127.0.0.1:8080/" << "http://127.0.0.1:8080/" << false;
    QTest::newRow("http to 127.5.6.7") << built << "http://127.5.6.7:81" << "http://127.5.6.7:81" << false;
    QTest::newRow("http to localhost") << QString() << "http://localhost:9000/api/" << "http://localhost:9000/api/" << false;
    QTest::newRow("http to ::1") << QString() << "http://[::1]:9000/" << "http://[::1]:9000/" << false;
    QTest::newRow("surrounding spaces") << QString() << "  https://x.example.org/ " << "https://x.example.org/" << false;
    QTest::newRow("http elsewhere: refused, the build's stays") << built << "http://10.0.0.2/" << built << true;
    QTest::newRow("reserved domain: refused") << built << "https://api.anthropic.com/" << built << true;
    QTest::newRow("with a password: refused") << QString() << "https://u:secretpw@x.example.org/" << "" << true;
    QTest::newRow("with a query: refused") << QString() << "https://x.example.org/?key=secretq" << "" << true;
    QTest::newRow("empty: refused") << QString() << "" << "" << true;
}

void TestServiceConfig::environmentOverride()
{
    QFETCH(QString, built);
    QFETCH(QString, variable);
    QFETCH(QString, base);
    QFETCH(bool, logsRefusal);

    LogCapture log;
    const BuildInfo build({{QString::fromLatin1(BuildInfo::apiURLKey), built}});
    QProcessEnvironment environment;
    if (variable != QLatin1String("-"))
        environment.insert(QStringLiteral("BRINDLARK_API_URL"), variable);
    const ServiceConfig config = ServiceConfig::fromBuild(build, environment);
    QCOMPARE(config.apiBaseText(), base);
    const QString lines = log.texts().join(QLatin1Char(0x0a));
    QCOMPARE(lines.contains(QLatin1String("ignored")), logsRefusal);
    QVERIFY(!lines.contains(QLatin1String("secretpw")));
    QVERIFY(!lines.contains(QLatin1String("secretq")));
}

void TestServiceConfig::hostedSwitch_data()
{
    QTest::addColumn<bool>("base");
    QTest::addColumn<QString>("built");    // "-": absent
    QTest::addColumn<QString>("variable"); // "-": not set
    QTest::addColumn<bool>("enabled");

    QTest::newRow("1") << true << "1" << "-" << true;
    QTest::newRow("YES") << true << "YES" << "-" << true;
    QTest::newRow("yes") << true << "yes" << "-" << true;
    QTest::newRow("yEs") << true << "yEs" << "-" << true;
    QTest::newRow("true is not a switch") << true << "true" << "-" << false;
    QTest::newRow("0") << true << "0" << "-" << false;
    QTest::newRow("absent") << true << "-" << "-" << false;
    QTest::newRow("no base address") << false << "1" << "-" << false;
    QTest::newRow("environment switches on") << true << "-" << "1" << true;
    QTest::newRow("environment switches off") << true << "YES" << "0" << false;
}

void TestServiceConfig::hostedSwitch()
{
    QFETCH(bool, base);
    QFETCH(QString, built);
    QFETCH(QString, variable);
    QFETCH(bool, enabled);

    QHash<QString, QString> keys;
    if (base)
        keys.insert(QString::fromLatin1(BuildInfo::apiURLKey), QStringLiteral("https://api.brindlark.app"));
    if (built != QLatin1String("-"))
        keys.insert(QString::fromLatin1(BuildInfo::hostedAnswersEnabledKey), built);
    QProcessEnvironment environment;
    if (variable != QLatin1String("-"))
        environment.insert(QStringLiteral("BRINDLARK_HOSTED_ANSWERS_ENABLED"), variable);
    QCOMPARE(ServiceConfig::fromBuild(BuildInfo(keys), environment).hostedAnswersEnabled(), enabled);
}

void TestServiceConfig::accountNamesAndAddresses_data()
{
    QTest::addColumn<QString>("base");
    QTest::addColumn<QString>("tokenName");
    QTest::addColumn<QString>("accountAddress");
    QTest::addColumn<QString>("signinAddress");

    QTest::newRow("no trailing slash") << "https://api.brindlark.app" << "account-token-https://api.brindlark.app"
                                       << "https://api.brindlark.app/api/v1/account" << "https://api.brindlark.app/signin";
    QTest::newRow("trailing slash") << "https://api.brindlark.app/" << "account-token-https://api.brindlark.app/"
                                    << "https://api.brindlark.app/api/v1/account" << "https://api.brindlark.app/signin";
    QTest::newRow("capitals kept in the name") << "HTTPS://API.Brindlark.app" << "account-token-HTTPS://API.Brindlark.app"
                                               << "https://api.brindlark.app/api/v1/account"
                                               << "https://api.brindlark.app/signin";
    QTest::newRow("a base path") << "https://example.org/svc" << "account-token-https://example.org/svc"
                                 << "https://example.org/svc/api/v1/account" << "https://example.org/svc/signin";
    QTest::newRow("a base path with slash") << "https://example.org/svc/" << "account-token-https://example.org/svc/"
                                            << "https://example.org/svc/api/v1/account"
                                            << "https://example.org/svc/signin";
}

void TestServiceConfig::accountNamesAndAddresses()
{
    QFETCH(QString, base);
    QFETCH(QString, tokenName);
    QFETCH(QString, accountAddress);
    QFETCH(QString, signinAddress);

    const ServiceConfig config(base, std::nullopt, std::nullopt);
    QCOMPARE(config.tokenAccountName(), std::optional<QString>(tokenName));
    QCOMPARE(config.pendingSignInAccountName(),
             std::optional<QString>(QStringLiteral("account-browser-proof-") + base));
    QCOMPARE(config.requestURL(QStringLiteral("api/v1/account"))->toString(), accountAddress);
    QCOMPARE(config.requestURL(QStringLiteral("signin"))->toString(), signinAddress);

    const ServiceConfig none;
    QVERIFY(!none.tokenAccountName());
    QVERIFY(!none.pendingSignInAccountName());
    QVERIFY(!none.requestURL(QStringLiteral("api/v1/account")));
    QCOMPARE(none.siteURL(), std::nullopt);
    const ServiceConfig withSite(base, QStringLiteral("https://brindlark.example/"), std::nullopt);
    QCOMPARE(withSite.siteURL(), std::optional(QUrl(QStringLiteral("https://brindlark.example/"))));
    const ServiceConfig plainSite(base, QStringLiteral("http://brindlark.example/"), std::nullopt);
    QCOMPARE(plainSite.siteURL(), std::nullopt);
}

void TestServiceConfig::serviceErrorMessage_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("sentence");

    const QString problem502 = QStringLiteral("Brindlark's server had a problem (error 502). Try again in a minute; "
                                              "if it keeps happening, write to support@brindlark.app.");
    QTest::newRow("the service's message, any status")
        << QByteArray(R"({"error":{"message":"Your plan has ended."}})") << 402 << "Your plan has ended.";
    QTest::newRow("the service's message on 401")
        << QByteArray(R"({"error":{"message":"Token revoked."}})") << 401 << "Token revoked.";
    QTest::newRow("empty message, 503") << QByteArray(R"({"error":{"message":""}})") << 503
                                        << "Brindlark's server is busy. Try again in a minute.";
    QTest::newRow("error as text, 429") << QByteArray(R"({"error":"slow down"})") << 429
                                        << "Too many requests at once. Give it a moment.";
    QTest::newRow("401 without message")
        << QByteArray() << 401 << "This computer is signed out of Brindlark. Sign in again in Settings > Answers.";
    QTest::newRow("not JSON, 502") << QByteArray("<html>Bad gateway</html>") << 502 << problem502;
    QTest::newRow("not HTTP")
        << QByteArray() << 0
        << "Brindlark's server had a problem (error 0). Try again in a minute; if it keeps happening, write to "
           "support@brindlark.app.";
    QTest::newRow("message not text") << QByteArray(R"({"error":{"message":5}})") << 502 << problem502;
    QTest::newRow("an array") << QByteArray(R"([{"error":{"message":"x"}}])") << 502 << problem502;
}

void TestServiceConfig::serviceErrorMessage()
{
    QFETCH(QByteArray, body);
    QFETCH(int, status);
    QFETCH(QString, sentence);
    QCOMPARE(ServiceErrors::serviceErrorMessage(body, status), sentence);
}

void TestServiceConfig::networkErrorMessage_data()
{
    QTest::addColumn<int>("error");
    QTest::addColumn<bool>("offline");
    QTest::addColumn<QString>("sentence");

    const QString unreachable = QStringLiteral("Brindlark's server could not be reached. Check your connection and try again.");
    const QString offline = QStringLiteral("This computer is offline.");
    QTest::newRow("offline, whatever the error") << int(QNetworkReply::UnknownNetworkError) << true << offline;
    QTest::newRow("offline, time-out") << int(QNetworkReply::TimeoutError) << true << offline;
    QTest::newRow("host not found") << int(QNetworkReply::HostNotFoundError) << false << unreachable;
    QTest::newRow("refused") << int(QNetworkReply::ConnectionRefusedError) << false << unreachable;
    QTest::newRow("time-out") << int(QNetworkReply::TimeoutError) << false << unreachable;
    QTest::newRow("proxy refused") << int(QNetworkReply::ProxyConnectionRefusedError) << false << unreachable;
    QTest::newRow("proxy not found") << int(QNetworkReply::ProxyNotFoundError) << false << unreachable;
    QTest::newRow("connection lost") << int(QNetworkReply::TemporaryNetworkFailureError) << false << offline;
    QTest::newRow("network session failed") << int(QNetworkReply::NetworkSessionFailedError) << false << offline;
    QTest::newRow("TLS: the network's own text") << int(QNetworkReply::SslHandshakeFailedError) << false << "the text";
    QTest::newRow("closed: the network's own text") << int(QNetworkReply::RemoteHostClosedError) << false << "the text";
}

void TestServiceConfig::networkErrorMessage()
{
    QFETCH(int, error);
    QFETCH(bool, offline);
    QFETCH(QString, sentence);
    QCOMPARE(ServiceErrors::networkErrorMessage(QNetworkReply::NetworkError(error), QStringLiteral("the text"),
                                                [offline] { return offline; }),
             sentence);
}

QTEST_GUILESS_MAIN(TestServiceConfig)
#include "tst_serviceconfig.moc"
