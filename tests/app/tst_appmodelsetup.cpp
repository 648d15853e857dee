// The Anthropic key, the login item, what stands between the user and an answer,
// and the first switch-on of capturing.
#include "AppFixture.h"
#include "LogCapture.h"

#include <QtTest>

namespace {

const QString keyAccount = QStringLiteral("anthropic-api-key");
const QString notSaved = QStringLiteral(
    "Brindlark could not save your API key: the keyring is locked or unavailable. Unlock it and try again.");
const QString notRemoved = QStringLiteral(
    "Brindlark could not remove your API key: the keyring is locked or unavailable. Unlock it and try again.");
const QString notRead = QStringLiteral(
    "Brindlark could not read your API key: the keyring is locked or unavailable. Unlock it and try again.");
const QString accessibilitySentence =
    QStringLiteral("Brindlark on your computer needs Accessibility access before it can read selections.");
const QString isOn = QStringLiteral("Brindlark is on|checkmark.circle|Select text in any app.");

} // namespace

class TestAppModelSetup : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void setAPIKey_data();
    void setAPIKey();
    void firstSwitchOn_data();
    void firstSwitchOn();
    void launchAtLogin_data();
    void launchAtLogin();
    void needsSetup_data();
    void needsSetup();
    void problems_data();
    void problems();
    void readingTheKeyFollowsTheStore();
};

void TestAppModelSetup::setAPIKey_data()
{
    QTest::addColumn<QString>("before"); // the stored key, empty: none
    QTest::addColumn<QString>("store");  // "ok", "failing" or "locked"
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("after"); // the stored key, empty: none
    QTest::addColumn<bool>("hasKey");
    QTest::addColumn<QString>("engineKind");
    QTest::addColumn<QString>("problem");

    QTest::newRow("trimmed and stored, source switched")
        << QString() << "ok" << " \tsk-new \n" << "sk-new" << true << "apiKey" << QString();
    QTest::newRow("replaces a key") << "sk-old" << "ok" << "sk-new" << "sk-new" << true << "apiKey" << QString();
    QTest::newRow("only spaces removes the key, source kept")
        << "sk-old" << "ok" << "  \n " << QString() << false << "brindlark" << QString();
    QTest::newRow("a failed write is not taken for a saved key")
        << QString() << "failing" << "sk-new" << QString() << false << "brindlark" << notSaved;
    QTest::newRow("a failed write keeps the old key, and the source")
        << "sk-old" << "failing" << "sk-new" << "sk-old" << true << "brindlark" << notSaved;
    QTest::newRow("a failed removal") << "sk-old" << "failing" << "" << "sk-old" << true << "brindlark" << notRemoved;
    QTest::newRow("a locked keyring") << QString() << "locked" << "sk-new" << QString() << false << "brindlark"
                                      << notSaved;
}

void TestAppModelSetup::setAPIKey()
{
    QFETCH(QString, before);
    QFETCH(QString, store);
    QFETCH(QString, typed);
    QFETCH(QString, after);
    QFETCH(bool, hasKey);
    QFETCH(QString, engineKind);
    QFETCH(QString, problem);

    AppFixture f;
    f.account.hosted = true;
    f.storeSettings(QStringLiteral("[General]\nengineKind=brindlark\ncapturing=false\n"));
    if (!before.isEmpty())
        f.secrets.items.insert(keyAccount, before);
    AppModel &model = f.build();
    f.secrets.failWrites = store == u"failing";
    f.secrets.available = store != u"locked";
    QSignalSpy problemSpy(&model, &AppModel::apiKeyProblemChanged);

    model.setAPIKey(typed);

    QCOMPARE(f.secrets.items.value(keyAccount), after);
    QCOMPARE(model.hasAPIKey(), hasKey);
    QCOMPARE(model.engineKind().rawValue(), engineKind);
    QCOMPARE(model.apiKeyProblem().value_or(QString()), problem);
    QCOMPARE(problemSpy.count(), problem.isEmpty() ? 0 : 1);
    QVERIFY(f.link.stateCount() >= 1);
    QCOMPARE(f.link.broadcastsOf<MacMessage::State>().last().state, model.macState());

    // A later change that works clears the sentence.
    if (!problem.isEmpty()) {
        f.secrets.failWrites = false;
        f.secrets.available = true;
        model.setAPIKey(QStringLiteral("sk-fixed"));
        QVERIFY(!model.apiKeyProblem());
        QVERIFY(model.hasAPIKey());
    }
}

void TestAppModelSetup::firstSwitchOn_data()
{
    QTest::addColumn<QString>("ini");
    QTest::addColumn<bool>("keyStored");
    QTest::addColumn<bool>("doneAfter");
    QTest::addColumn<bool>("capturingAfter");
    QTest::addColumn<QStringList>("panels");

    QTest::newRow("a working source switches capturing on, once")
        << "engineKind=apiKey" << true << true << true << QStringList{isOn};
    QTest::newRow("no working source: nothing is recorded")
        << "engineKind=apiKey" << false << false << false << QStringList{};
    QTest::newRow("already capturing: only recorded")
        << "engineKind=apiKey\ncapturing=true" << true << true << true << QStringList{};
    QTest::newRow("already done") << "engineKind=apiKey\nfirstSwitchOnDone=true" << true << true << false
                                  << QStringList{};
}

void TestAppModelSetup::firstSwitchOn()
{
    QFETCH(QString, ini);
    QFETCH(bool, keyStored);
    QFETCH(bool, doneAfter);
    QFETCH(bool, capturingAfter);
    QFETCH(QStringList, panels);

    AppFixture f;
    f.storeSettings(QStringLiteral("[General]\n") + ini + u'\n');
    if (keyStored)
        f.secrets.items.insert(keyAccount, QStringLiteral("sk"));
    AppModel &model = f.build();
    // "capturing=true" in the file marks the switch as set by the user: undo that record.
    f.defaults().remove(QStringLiteral("firstSwitchOnDone"));
    if (ini.contains(QStringLiteral("firstSwitchOnDone")))
        f.defaults().setValue(QStringLiteral("firstSwitchOnDone"), true);

    model.firstSwitchOn();
    model.firstSwitchOn();

    QCOMPARE(f.defaults().boolValue(QStringLiteral("firstSwitchOnDone")), doneAfter);
    QCOMPARE(model.capturing(), capturingAfter);
    QCOMPARE(f.modePanel.shown, panels);
}

void TestAppModelSetup::launchAtLogin_data()
{
    QTest::addColumn<bool>("enabledBefore");
    QTest::addColumn<bool>("wanted");
    QTest::addColumn<QString>("refusal");
    QTest::addColumn<bool>("shown");

    QTest::newRow("switched on") << false << true << QString() << true;
    QTest::newRow("switched off") << true << false << QString() << false;
    QTest::newRow("refused on: shows the real state") << false << true << "the autostart folder is read-only" << false;
    QTest::newRow("refused off: still on") << true << false << "permission denied" << true;
}

void TestAppModelSetup::launchAtLogin()
{
    QFETCH(bool, enabledBefore);
    QFETCH(bool, wanted);
    QFETCH(QString, refusal);
    QFETCH(bool, shown);

    AppFixture f;
    f.loginItem.enabled = enabledBefore;
    AppModel &model = f.build();
    model.refreshLaunchAtLogin();
    f.loginItem.refusal = refusal;
    LogCapture log;
    QSignalSpy spy(&model, &AppModel::launchAtLoginChanged);

    model.setLaunchAtLogin(wanted);

    QCOMPARE(model.launchAtLogin(), shown);
    QCOMPARE(f.loginItem.enabled, shown);
    QCOMPARE(spy.count(), 1);
    QCOMPARE(log.contains(QStringLiteral("launch at login failed: ") + refusal), !refusal.isEmpty());
}

void TestAppModelSetup::needsSetup_data()
{
    QTest::addColumn<bool>("hosted");
    QTest::addColumn<bool>("signedIn");
    QTest::addColumn<QString>("key"); // "stored", "absent", "locked"
    QTest::addColumn<QString>("engineKind");
    QTest::addColumn<bool>("needed");

    QTest::newRow("hosted, nothing set up") << true << false << "absent" << "brindlark" << true;
    QTest::newRow("signed in") << true << true << "absent" << "brindlark" << false;
    QTest::newRow("key stored") << true << false << "stored" << "apiKey" << false;
    QTest::newRow("keyring locked: not taken for no key") << true << false << "locked" << "apiKey" << false;
    QTest::newRow("ChatGPT plan chosen") << true << false << "absent" << "chatGPTPlan" << false;
    QTest::newRow("OpenAI key chosen") << true << false << "absent" << "openAIKey" << true;
    QTest::newRow("no hosted answers in this build") << false << false << "absent" << "apiKey" << false;
}

void TestAppModelSetup::needsSetup()
{
    QFETCH(bool, hosted);
    QFETCH(bool, signedIn);
    QFETCH(QString, key);
    QFETCH(QString, engineKind);
    QFETCH(bool, needed);

    AppFixture f;
    f.account.hosted = hosted;
    f.account.signedIn = signedIn;
    if (key == u"stored")
        f.secrets.items.insert(keyAccount, QStringLiteral("sk"));
    f.secrets.available = key != u"locked";
    AppModel &model = f.build();
    model.setEngineKind(*AppModel::EngineKind::fromRawValue(engineKind));
    QCOMPARE(model.needsSetup(), needed);
}

void TestAppModelSetup::problems_data()
{
    QTest::addColumn<QString>("engineKind");
    QTest::addColumn<QString>("key");
    QTest::addColumn<bool>("signedIn");
    QTest::addColumn<QString>("paused");
    QTest::addColumn<bool>("accessibility");
    QTest::addColumn<QString>("engineProblem");
    QTest::addColumn<QString>("currentProblem");

    const QString signIn =
        QStringLiteral("Sign in to Brindlark in Settings on your computer, or use your own Anthropic API key.");
    const QString addKey = QStringLiteral("Add an Anthropic API key in Brindlark settings.");
    QTest::newRow("key stored, access granted") << "apiKey" << "stored" << false << QString() << true << QString()
                                                << QString();
    QTest::newRow("key stored, no access") << "apiKey" << "stored" << false << QString() << false << QString()
                                           << accessibilitySentence;
    QTest::newRow("no key, no access: the source first") << "apiKey" << "absent" << false << QString() << false
                                                         << addKey << addKey;
    QTest::newRow("keyring locked") << "apiKey" << "locked" << false << QString() << true << notRead << notRead;
    QTest::newRow("OpenAI key") << "openAIKey" << "stored" << false << QString() << true
                                << "Add an OpenAI API key in Brindlark settings."
                                << "Add an OpenAI API key in Brindlark settings.";
    QTest::newRow("ChatGPT plan") << "chatGPTPlan" << "stored" << false << QString() << true
                                  << "Sign in to ChatGPT in Brindlark settings."
                                  << "Sign in to ChatGPT in Brindlark settings.";
    QTest::newRow("hosted, signed out") << "brindlark" << "absent" << false << QString() << true << signIn << signIn;
    QTest::newRow("hosted, signed in") << "brindlark" << "absent" << true << QString() << true << QString()
                                       << QString();
    QTest::newRow("hosted, paused comes before signing in")
        << "brindlark" << "absent" << false << "Answers rest until noon." << true << "Answers rest until noon."
        << "Answers rest until noon.";
}

void TestAppModelSetup::problems()
{
    QFETCH(QString, engineKind);
    QFETCH(QString, key);
    QFETCH(bool, signedIn);
    QFETCH(QString, paused);
    QFETCH(bool, accessibility);
    QFETCH(QString, engineProblem);
    QFETCH(QString, currentProblem);

    AppFixture f;
    f.account.hosted = true;
    f.account.signedIn = signedIn;
    if (!paused.isEmpty())
        f.remoteConfig.paused = paused;
    if (key == u"stored")
        f.secrets.items.insert(keyAccount, QStringLiteral("sk"));
    f.secrets.available = key != u"locked";
    AppModel &model = f.build();
    model.setEngineKind(*AppModel::EngineKind::fromRawValue(engineKind));
    model.setAccessibilityGranted(accessibility);
    QCOMPARE(model.engineProblem().value_or(QString()), engineProblem);
    QCOMPARE(model.currentProblem().value_or(QString()), currentProblem);
    QCOMPARE(model.macState().problem.value_or(QString()), currentProblem);
}

void TestAppModelSetup::readingTheKeyFollowsTheStore()
{
    AppFixture f;
    f.secrets.items.insert(keyAccount, QStringLiteral("sk"));
    AppModel &model = f.build();
    QVERIFY(model.hasAPIKey());

    // Removed behind the program's back: the next read says so and the companions hear it.
    f.secrets.items.clear();
    QCOMPARE(model.readAPIKey().status, SecretStore::Status::NotFound);
    QVERIFY(!model.hasAPIKey());
    QCOMPARE(f.link.stateCount(), 1);

    // Locked: unreadable, asked again until it answers.
    f.secrets.available = false;
    QVERIFY(model.readAPIKey().unavailable());
    QVERIFY(model.apiKeyUnreadable());
    QCOMPARE(f.timers.activeCount(), 1);
    f.secrets.available = true;
    f.secrets.items.insert(keyAccount, QStringLiteral("sk"));
    QCOMPARE(model.readAPIKey().value, QStringLiteral("sk"));
    QVERIFY(model.hasAPIKey());
    QCOMPARE(f.timers.activeCount(), 0);

    // The same answer twice pushes nothing more.
    const int pushes = f.link.stateCount();
    model.readAPIKey();
    QCOMPARE(f.link.stateCount(), pushes);
}

QTEST_GUILESS_MAIN(TestAppModelSetup)
#include "tst_appmodelsetup.moc"
