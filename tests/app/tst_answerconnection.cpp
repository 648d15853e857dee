// The connection to the answer service is opened before the first answer needs it:
// after start-up for the source in use, and again at a press once it has lain idle
// past its keep-alive. With the real engine, the first two answers travel on the one
// connection opened ahead.
#include "AppFixture.h"
#include "FakeHttpServer.h"

#include "app/AnswerRoad.h"
#include "app/StandardEngineFactory.h"
#include "app/Startup.h"
#include "history/Card.h"

#include <QtTest>

namespace {

using Trigger = SelectionWatcher::Trigger;

// A whole answer, as the Messages API streams it.
QByteArray answerStream()
{
    return "event: message_start\n"
           "data: {\"type\":\"message_start\",\"message\":{\"id\":\"msg_1\",\"type\":\"message\",\"role\":"
           "\"assistant\",\"content\":[],\"model\":\"claude-sonnet-5-5\",\"usage\":{\"input_tokens\":9,"
           "\"output_tokens\":1}}}\n\n"
           "event: content_block_start\n"
           "data: {\"type\":\"content_block_start\",\"index\":0,\"content_block\":{\"type\":\"text\",\"text\":\"\"}}\n\n"
           "event: content_block_delta\n"
           "data: {\"type\":\"content_block_delta\",\"index\":0,\"delta\":{\"type\":\"text_delta\",\"text\":\"Light "
           "scatters.\"}}\n\n"
           "event: content_block_stop\n"
           "data: {\"type\":\"content_block_stop\",\"index\":0}\n\n"
           "event: message_delta\n"
           "data: {\"type\":\"message_delta\",\"delta\":{\"stop_reason\":\"end_turn\"},\"usage\":{\"output_tokens\":3}}\n\n"
           "event: message_stop\n"
           "data: {\"type\":\"message_stop\"}\n\n";
}

std::optional<TurnState> firstTurnState(AppModel &model, qsizetype card)
{
    const QList<Card> &cards = model.store().cards();
    if (card >= cards.size() || cards.at(card).turns.isEmpty())
        return std::nullopt;
    return cards.at(card).turns.constFirst().state;
}

// A controller with a stored key whose answers go through the real engine.
AppModel &buildOnRealEngine(AppFixture &f, StandardEngineFactory &engines)
{
    f.secrets.items.insert(QStringLiteral("anthropic-api-key"), QStringLiteral("sk-test"));
    f.storeSettings(QStringLiteral("[General]\nengineKind=apiKey\n"));
    f.model = std::make_unique<AppModel>(f.services(ServiceSwaps{.engines = &engines}));
    return *f.model;
}

} // namespace

class TestAnswerConnection : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void fontsWaitForAPress_data();
    void fontsWaitForAPress();
    void openedAhead_data();
    void openedAhead();
    void firstTwoAnswersShareTheOpenedConnection();
    void balloonWaitsForTheRequest_data();
    void balloonWaitsForTheRequest();
};

void TestAnswerConnection::fontsWaitForAPress_data()
{
    QTest::addColumn<bool>("capturing");
    QTest::addColumn<int>("prepared");
    QTest::newRow("capturing") << true << 2;
    QTest::newRow("not capturing") << false << 0;
}

// The balloon's fonts are read at a press that may begin a selection, not while the
// program idles after its start.
void TestAnswerConnection::fontsWaitForAPress()
{
    QFETCH(bool, capturing);
    QFETCH(int, prepared);
    AppFixture f;
    f.storeSettings(capturing ? QStringLiteral("[General]\ncapturing=true\n") : QStringLiteral("[General]\ncapturing=false\n"));
    AppModel &model = f.build();
    model.start();
    f.timers.advance(Startup::warmUpDelayMs * 10);
    QCOMPARE(f.balloons.selectionPreparations, 0);
    f.watcher.onTrigger(Trigger{Trigger::Kind::Press, std::nullopt, 0});
    f.watcher.onTrigger(Trigger{Trigger::Kind::Press, std::nullopt, 0});
    QCOMPARE(f.balloons.selectionPreparations, prepared);
}

void TestAnswerConnection::openedAhead_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("key");
    QTest::addColumn<bool>("signedIn");
    QTest::addColumn<QString>("opened"); // at start; empty: nothing

    const QString service = QStringLiteral("https://service.example/");
    QTest::newRow("own key") << "apiKey" << true << false << "anthropic";
    QTest::newRow("own key missing") << "apiKey" << false << false << "";
    QTest::newRow("hosted, signed in") << "brindlark" << false << true << service;
    QTest::newRow("hosted, signed out") << "brindlark" << false << false << "";
    QTest::newRow("OpenAI key: nothing of ours") << "openAIKey" << true << false << "";
}

// At start (from the event loop, after the start line) the source in use gets its
// connection; a press reopens it only once it has been idle past the keep-alive.
void TestAnswerConnection::openedAhead()
{
    QFETCH(QString, kind);
    QFETCH(bool, key);
    QFETCH(bool, signedIn);
    QFETCH(QString, opened);

    AppFixture f;
    if (key)
        f.secrets.items.insert(QStringLiteral("anthropic-api-key"), QStringLiteral("sk-test"));
    f.account.hosted = true;
    f.account.baseURL = QUrl(QStringLiteral("https://service.example/"));
    f.account.signedIn = signedIn;
    f.account.token = QStringLiteral("token");
    f.storeSettings(QStringLiteral("[General]\ncapturing=true\n"));
    AppModel &model = f.build();
    model.setEngineKind(*AppSettings::EngineKind::fromRawValue(kind));
    model.start();
    QVERIFY(f.engines.preconnects.isEmpty()); // never on the way to the start line or the icon
    f.timers.advance(Startup::warmUpDelayMs);
    QCOMPARE(f.engines.preconnects, opened.isEmpty() ? QStringList() : QStringList{opened});
    if (opened.isEmpty())
        return;

    // Still fresh: a press opens nothing.
    f.clock.advance(AnswerRoad::connectionKeepAliveMs - 1000);
    f.watcher.onTrigger(Trigger{Trigger::Kind::Press, std::nullopt, 0});
    QCOMPARE(f.engines.preconnects.size(), 1);
    // Idle past the keep-alive: the next press opens it again, once.
    f.clock.advance(2000);
    f.watcher.onTrigger(Trigger{Trigger::Kind::Press, std::nullopt, 0});
    f.watcher.onTrigger(Trigger{Trigger::Kind::Press, std::nullopt, 0});
    QCOMPARE(f.engines.preconnects, QStringList({opened, opened}));
}

// The real engine on a loopback server: the connection is there before any request,
// and the first two answers both travel on it.
void TestAnswerConnection::firstTwoAnswersShareTheOpenedConnection()
{
    FakeHttpServer server;
    QVERIFY(server.listen());
    server.setResponse(QStringLiteral("/v1/messages"), FakeHttpServer::Response::stream({answerStream()}));
    qputenv("ANTHROPIC_BASE_URL", server.url(QStringLiteral("/")).toString().toUtf8());

    AppFixture f;
    StandardEngineFactory engines;
    AppModel &model = buildOnRealEngine(f, engines);
    model.start();
    f.timers.advance(Startup::warmUpDelayMs);
    QTRY_COMPARE_WITH_TIMEOUT(server.connectionCount(), 1, 10000);
    QCOMPARE(server.requests().size(), 0);

    model.askTyped(QStringLiteral("why is the sky blue"));
    QTRY_COMPARE_WITH_TIMEOUT(firstTurnState(model, 0), std::optional<TurnState>(TurnState::Done), 10000);
    model.askTyped(QStringLiteral("why is the sea blue"));
    QTRY_COMPARE_WITH_TIMEOUT(firstTurnState(model, 1), std::optional<TurnState>(TurnState::Done), 10000);

    QCOMPARE(server.requests().size(), 2);
    QCOMPARE(server.requests().at(0).connection, 1);
    QCOMPARE(server.requests().at(1).connection, 1);
    QCOMPARE(server.connectionCount(), 1);
    qunsetenv("ANTHROPIC_BASE_URL");
}

// The balloon opens once the request has been handed to the network, and also for
// a request that never leaves (nobody listens), when it fails.
void TestAnswerConnection::balloonWaitsForTheRequest_data()
{
    QTest::addColumn<bool>("listening");
    QTest::newRow("request sent, answer held") << true;
    QTest::newRow("nobody listens") << false;
}

void TestAnswerConnection::balloonWaitsForTheRequest()
{
    QFETCH(bool, listening);
    FakeHttpServer server;
    QVERIFY(server.listen());
    FakeHttpServer::Response held = FakeHttpServer::Response::stream({});
    held.ending = FakeHttpServer::Ending::StayOpen;
    server.setResponse(QStringLiteral("/v1/messages"), held);
    // Port 9 (discard) has no listener on a test machine: the connection is refused.
    qputenv("ANTHROPIC_BASE_URL", listening ? server.url(QStringLiteral("/")).toString().toUtf8()
                                            : QByteArray("http://127.0.0.1:9"));

    AppFixture f;
    StandardEngineFactory engines;
    AppModel &model = buildOnRealEngine(f, engines);
    model.start();
    model.ask(QStringLiteral("the entropy never decreases"),
              CardSource{QStringLiteral("Editor"), std::nullopt, CardSource::Kind::Selection}, BrindMode::Answer,
              std::nullopt);
    QTRY_COMPARE_WITH_TIMEOUT(f.balloons.shown.size(), 1, 10000);
    if (listening)
        QTRY_COMPARE_WITH_TIMEOUT(server.requests().size(), 1, 10000);
    else
        QTRY_COMPARE_WITH_TIMEOUT(firstTurnState(model, 0), std::optional<TurnState>(TurnState::Failed), 10000);
    qunsetenv("ANTHROPIC_BASE_URL");
}

QTEST_MAIN(TestAnswerConnection)
#include "tst_answerconnection.moc"
