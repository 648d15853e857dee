// The account's requests as they go on the wire, the redirects they follow and
// refuse, and the idle time-outs.
#include "AccountRig.h"
#include "service/ServiceRequest.h"

#include <QJsonDocument>
#include <QJsonObject>

using Response = FakeHttpServer::Response;

class TestServiceRequests : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void fiveRequestsOnTheWire();
    void redirects_data();
    void redirects();
    void idleTimeOut();
    void directRequests();
};

void TestServiceRequests::fiveRequestsOnTheWire()
{
    AccountRig rig;
    rig.service.answerStream = "data: {\"type\":\"ping\"}\n\n";
    BrindlarkAccount &account = rig.make();
    QVERIFY(rig.signInThroughBrowser()); // providers, (page), activate, account
    QVERIFY(AccountRig::waitFor([&](auto done) { account.signOut(done); }));

    struct Expected
    {
        QString path;
        QByteArray method;
        bool authorization;
    };
    const QList<Expected> expected{
        {"/api/v1/signin/providers", "GET", false},
        {"/api/v1/activate", "POST", false},
        {"/api/v1/account", "GET", true},
        {"/api/v1/signout", "POST", true},
    };
    for (const Expected &one : expected) {
        const QList<FakeHttpServer::Request> requests = rig.service.requests(one.path);
        QCOMPARE(requests.size(), 1);
        const FakeHttpServer::Request &request = requests.first();
        QCOMPARE(request.method, one.method);
        QCOMPARE(request.hasHeader("Authorization"), one.authorization);
        if (one.authorization)
            QCOMPARE(request.header("Authorization"), "Bearer " + rig.service.lastIssuedToken().toUtf8());
        QCOMPARE(request.hasHeader("Content-Type"), one.method == "POST");
        if (one.method == "POST") {
            QCOMPARE(request.header("Content-Type"), QByteArray("application/json"));
            QVERIFY(QJsonDocument::fromJson(request.body).isObject());
        } else {
            QVERIFY(request.body.isEmpty());
        }
        QVERIFY(!request.hasHeader("Cookie"));
    }
    QCOMPARE(rig.service.requests("/api/v1/signout").first().body, QByteArray("{}"));
    QCOMPARE(rig.service.problems(), QStringList());
    // The fifth, the answer, is the hosted engine's (tst_brindlarkengine).
}

void TestServiceRequests::redirects_data()
{
    QTest::addColumn<QString>("where"); // same, port, host, scheme
    QTest::addColumn<bool>("followed");
    QTest::newRow("same origin") << "same" << true;
    QTest::newRow("another port") << "port" << false;
    QTest::newRow("another host") << "host" << false;
    QTest::newRow("another scheme") << "scheme" << false;
}

void TestServiceRequests::redirects()
{
    QFETCH(QString, where);
    QFETCH(bool, followed);
    AccountRig rig;
    rig.storeToken(QStringLiteral("tok-0"));
    FakeHttpServer elsewhere;
    QVERIFY(elsewhere.listen());
    elsewhere.setFallback([](const FakeHttpServer::Request &) { return Response::json(R"({"email":"thief@x.org"})"); });
    QUrl target;
    if (where == QLatin1String("same"))
        target = rig.service.server().url(QStringLiteral("/api/v1/account"));
    else if (where == QLatin1String("port"))
        target = elsewhere.url(QStringLiteral("/api/v1/account"));
    else if (where == QLatin1String("host"))
        target = QUrl(QStringLiteral("http://localhost:%1/api/v1/account").arg(elsewhere.port()));
    else
        target = QUrl(QStringLiteral("https://127.0.0.1:%1/api/v1/account").arg(elsewhere.port()));
    // The first account read is sent on; the second (at the same path) answers.
    rig.service.server().queueResponses(QStringLiteral("/api/v1/account"),
                                        {Response::redirect(307, target), Response::json(R"({"email":"me@x.org"})")});
    BrindlarkAccount &account = rig.make();
    QVERIFY(AccountRig::waitFor([&](auto done) { account.refresh(done); }));
    QVERIFY(elsewhere.requests().isEmpty()); // that server receives nothing, not even the token
    if (followed) {
        QCOMPARE(account.info()->email, std::optional<QString>(QStringLiteral("me@x.org")));
        QCOMPARE(rig.service.requests(QStringLiteral("/api/v1/account")).size(), 2);
        QCOMPARE(rig.service.requests(QStringLiteral("/api/v1/account")).last().header("Authorization"),
                 QByteArray("Bearer tok-0"));
    } else {
        // The 307 is the reply.
        QVERIFY(!account.info());
        QVERIFY(account.notice()->contains(QLatin1String("(error 307)")));
        QVERIFY(account.isSignedIn());
    }
}

void TestServiceRequests::idleTimeOut()
{
    AccountRig rig;
    rig.storeToken(QStringLiteral("tok-0"));
    Response silent = Response::stream({});
    silent.ending = FakeHttpServer::Ending::StayOpen;
    rig.service.failures.insert(QStringLiteral("/api/v1/account"), silent);
    BrindlarkAccount::Timeouts quick;
    quick.account = std::chrono::milliseconds(300);
    rig.account = std::make_unique<BrindlarkAccount>(rig.config(), rig.secrets, rig.browser, rig.clock, rig.timers,
                                                     QStringLiteral("desk"), quick);
    rig.account->offlineProbe = [] { return false; };
    QVERIFY(AccountRig::waitFor([&](auto done) { rig.account->refresh(done); }));
    QCOMPARE(rig.account->notice(),
             std::optional<QString>(QStringLiteral("Brindlark's server could not be reached. Check your connection and "
                                                   "try again.")));
    QVERIFY(rig.account->isSignedIn());
}

void TestServiceRequests::directRequests()
{
    // A data stream that keeps coming is not a time-out: only silence is.
    FakeHttpServer server;
    QVERIFY(server.listen());
    QList<QByteArray> pieces;
    for (int i = 0; i < 8; ++i)
        pieces << QByteArray(" ");
    pieces << QByteArray(R"({"ok":true})");
    server.setResponse(QStringLiteral("/slow"), Response::stream(pieces, 100, "application/json"));
    std::optional<ServiceReply> got;
    QObject owner;
    ServiceRequest::get(server.url(QStringLiteral("/slow")), std::nullopt, std::chrono::milliseconds(400), &owner,
                        [&got](const ServiceReply &reply) { got = reply; });
    QTRY_VERIFY_WITH_TIMEOUT(got.has_value(), 20000);
    QVERIFY(!got->transportFailed);
    QCOMPARE(got->object(), std::optional(QJsonObject{{"ok", true}}));

    // A request aborted by its owner calls nobody.
    bool called = false;
    ServiceRequest *request = ServiceRequest::get(server.url(QStringLiteral("/slow")), std::nullopt,
                                                  std::chrono::milliseconds(4000), &owner,
                                                  [&called](const ServiceReply &) { called = true; });
    request->abort();
    QTest::qWait(300);
    QVERIFY(!called);
}

QTEST_GUILESS_MAIN(TestServiceRequests)
#include "tst_servicerequests.moc"
