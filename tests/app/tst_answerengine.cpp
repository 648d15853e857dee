// Engine choice: which engine an answer gets for every answer source and state
// of the key and the account, and the exact sentence a turn fails with otherwise.
#include "AnswerRig.h"

#include <QtTest>

using S = ScriptedEngine;

namespace {

const QString fallback = QStringLiteral("Choose how Brindlark answers in Settings > Answers.");
const QString addKey = QStringLiteral("Add an Anthropic API key in Brindlark settings.");
const QString signIn =
    QStringLiteral("Sign in to Brindlark in Settings on your computer, or use your own Anthropic API key.");
const QString lockedKey = QStringLiteral(
    "Brindlark could not read your API key: the keyring is locked or unavailable. Unlock it and try again.");

} // namespace

class TestAnswerEngine : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void choice_data();
    void choice();
    void signedOutCallbackIsQueued();
    void keyIsReadForEveryAnswer();
};

void TestAnswerEngine::choice_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("key");        // in the secret store at the answer; "locked": unavailable
    QTest::addColumn<bool>("keyAtStart");    // a key was stored when the controller was made
    QTest::addColumn<bool>("hosted");        // this build offers hosted answers
    QTest::addColumn<bool>("base");          // a service address exists
    QTest::addColumn<QString>("token");      // empty: none stored
    QTest::addColumn<bool>("signedIn");
    QTest::addColumn<QString>("paused");     // the remote pause message, empty: none
    QTest::addColumn<QString>("engine");     // "anthropic", "hosted" or empty
    QTest::addColumn<QString>("sentence");   // the failed turn's error when no engine

    const QString none;
    QTest::newRow("key") << "apiKey" << "sk-1" << true << false << false << none << false << none << "anthropic"
                         << none;
    QTest::newRow("no key") << "apiKey" << none << false << false << false << none << false << none << none << addKey;
    QTest::newRow("key removed since start")
        << "apiKey" << none << true << false << false << none << false << none << none << addKey;
    QTest::newRow("key added since start")
        << "apiKey" << "sk-2" << false << false << false << none << false << none << "anthropic" << none;
    QTest::newRow("keyring locked") << "apiKey" << "locked" << true << false << false << none << false << none << none
                                    << lockedKey;
    QTest::newRow("OpenAI key") << "openAIKey" << "sk-1" << true << true << true << "tok" << true << none << none
                                << "Add an OpenAI API key in Brindlark settings.";
    QTest::newRow("ChatGPT plan") << "chatGPTPlan" << "sk-1" << true << true << true << "tok" << true << none << none
                                  << "Sign in to ChatGPT in Brindlark settings.";
    QTest::newRow("hosted, signed in") << "brindlark" << none << false << true << true << "tok" << true << none
                                       << "hosted" << none;
    QTest::newRow("hosted, signed out") << "brindlark" << none << false << true << true << none << false << none
                                        << none << signIn;
    QTest::newRow("hosted, paused before signed out")
        << "brindlark" << none << false << true << true << none << false << "Hosted answers are paused." << none
        << "Hosted answers are paused.";
    QTest::newRow("hosted, paused while signed in")
        << "brindlark" << none << false << true << true << "tok" << true << "Hosted answers are paused." << "hosted"
        << none;
    QTest::newRow("hosted off in this build") << "brindlark" << none << false << false << true << "tok" << true << none
                                              << none << fallback;
    QTest::newRow("hosted without an address") << "brindlark" << none << false << true << false << "tok" << true
                                               << none << none << fallback;
    QTest::newRow("hosted without a token") << "brindlark" << none << false << true << true << none << true << none
                                            << none << fallback;
}

void TestAnswerEngine::choice()
{
    QFETCH(QString, kind);
    QFETCH(QString, key);
    QFETCH(bool, keyAtStart);
    QFETCH(bool, hosted);
    QFETCH(bool, base);
    QFETCH(QString, token);
    QFETCH(bool, signedIn);
    QFETCH(QString, paused);
    QFETCH(QString, engine);
    QFETCH(QString, sentence);

    AnswerRig rig({}, false);
    rig.book->scripts << S::Script{S::text(QStringLiteral("ok")), S::finish()};
    if (!keyAtStart)
        rig.f.secrets.items.clear();
    AppModel &model = rig.f.build();
    rig.model = &model;
    model.setEngineKind(*AppSettings::EngineKind::fromRawValue(kind));

    rig.f.secrets.items.clear();
    if (key == QLatin1String("locked"))
        rig.f.secrets.available = false;
    else if (!key.isEmpty())
        rig.f.secrets.items.insert(QStringLiteral("anthropic-api-key"), key);
    rig.f.account.hosted = hosted;
    if (base)
        rig.f.account.baseURL = QUrl(QStringLiteral("https://answers.example"));
    if (!token.isEmpty())
        rig.f.account.token = token;
    rig.f.account.signedIn = signedIn;
    if (!paused.isEmpty())
        rig.f.remoteConfig.paused = paused;

    const QUuid card = rig.ask();
    AnswerRig::settle();
    const Turn turn = rig.lastTurn(card);

    QCOMPARE(rig.f.engines.anthropicKeys, engine == QLatin1String("anthropic") ? QStringList{key} : QStringList{});
    QCOMPARE(rig.f.engines.hostedTokens, engine == QLatin1String("hosted") ? QStringList{token} : QStringList{});
    if (!engine.isEmpty()) {
        QCOMPARE(turn.state, TurnState::Done);
        QVERIFY(!turn.error);
        return;
    }
    QCOMPARE(turn.state, TurnState::Failed);
    QCOMPARE(turn.error, sentence);
    QVERIFY(turn.finishedAt);
    // A turn that fails before it starts takes no place among the running answers.
    QVERIFY(model.runOrder().isEmpty());
    QVERIFY(!model.isAnswering(turn.id));
    QCOMPARE(rig.book->streams, 0);
}

void TestAnswerEngine::signedOutCallbackIsQueued()
{
    AnswerRig rig;
    rig.f.account.hosted = true;
    rig.f.account.baseURL = QUrl(QStringLiteral("https://answers.example"));
    rig.f.account.token = QStringLiteral("tok");
    rig.f.account.signedIn = true;
    rig.model->setEngineKind(AppSettings::EngineKind::Brindlark);
    QVERIFY(rig.model->makeEngine());
    QVERIFY(rig.f.engines.lastSignedOut);

    // The engine may call it from its own thread: it only queues the sign-out.
    rig.f.engines.lastSignedOut();
    QCOMPARE(rig.f.account.signOuts, 0);
    AnswerRig::settle();
    QCOMPARE(rig.f.account.signOuts, 1);

    // Once the controller is gone, the callback does nothing.
    const std::function<void()> late = rig.f.engines.lastSignedOut;
    rig.f.model.reset();
    late();
    AnswerRig::settle();
    QCOMPARE(rig.f.account.signOuts, 1);
}

void TestAnswerEngine::keyIsReadForEveryAnswer()
{
    AnswerRig rig;
    rig.book->scripts << S::Script{S::finish()};
    rig.ask();
    rig.f.secrets.items.insert(QStringLiteral("anthropic-api-key"), QStringLiteral("sk-new"));
    rig.ask();
    QCOMPARE(rig.f.engines.anthropicKeys, (QStringList{QStringLiteral("sk-test"), QStringLiteral("sk-new")}));
    AnswerRig::settle();
}

QTEST_GUILESS_MAIN(TestAnswerEngine)
#include "tst_answerengine.moc"
