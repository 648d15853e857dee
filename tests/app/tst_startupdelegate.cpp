// The application's outer layer: the launch rule for the Settings window, the
// program opened again, sign-in links and saving on the way out.
#include "AppFixture.h"

#include "app/AppDelegate.h"
#include "history/Card.h"

#include <QtTest>

namespace {

// A controller whose stored settings show or hide the tray icon.
AppModel &buildWithIcon(AppFixture &f, bool iconShown)
{
    f.storeSettings(QStringLiteral("[General]\nshowMenuBarIcon=%1\n").arg(iconShown ? "true" : "false"));
    return f.build();
}

} // namespace

class TestStartupDelegate : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void launch_data();
    void launch();
    void reopen_data();
    void reopen();
    void signInCode_data();
    void signInCode();
    void signInLinks_data();
    void signInLinks();
    void launchArguments_data();
    void launchArguments();
    void terminationSavesTheHistory();
};

void TestStartupDelegate::launch_data()
{
    QTest::addColumn<bool>("iconSetting");
    QTest::addColumn<bool>("tray");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("settingsOpened");

    QTest::newRow("icon shown") << true << true << QStringList() << false;
    QTest::newRow("icon hidden") << false << true << QStringList() << true;
    QTest::newRow("icon hidden, at log-in") << false << true << QStringList{"--autostart"} << false;
    QTest::newRow("no tray on this desktop") << true << false << QStringList() << true;
    QTest::newRow("no tray, at log-in") << true << false << QStringList{"--autostart"} << false;
}

void TestStartupDelegate::launch()
{
    QFETCH(bool, iconSetting);
    QFETCH(bool, tray);
    QFETCH(QStringList, arguments);
    QFETCH(bool, settingsOpened);

    AppFixture f;
    AppModel &model = buildWithIcon(f, iconSetting);
    AppDelegate delegate(model, f.clock);
    delegate.launch(AppDelegate::launchedAsLoginItem(arguments), tray);
    // The controller started first.
    QCOMPARE(f.remoteConfig.starts, 1);
    if (settingsOpened)
        QCOMPARE(f.windows.settingsShown, (QList<std::optional<SettingsTab>>{SettingsTab(SettingsTab::General)}));
    else
        QVERIFY(f.windows.settingsShown.isEmpty());
}

void TestStartupDelegate::reopen_data()
{
    QTest::addColumn<bool>("iconSetting");
    QTest::addColumn<int>("gapMs");
    QTest::addColumn<int>("shown");

    QTest::newRow("0.3 s apart: once") << true << 300 << 1;
    QTest::newRow("0.5 s apart: once") << true << 500 << 1;
    QTest::newRow("0.6 s apart: twice") << true << 600 << 2;
    QTest::newRow("icon hidden, 0.6 s apart: twice on General") << false << 600 << 2;
}

void TestStartupDelegate::reopen()
{
    QFETCH(bool, iconSetting);
    QFETCH(int, gapMs);
    QFETCH(int, shown);

    AppFixture f;
    AppModel &model = buildWithIcon(f, iconSetting);
    AppDelegate delegate(model, f.clock);
    delegate.launch(true, true);
    f.windows.settingsShown.clear();

    delegate.reopen();
    f.clock.advance(gapMs);
    delegate.reopen();
    QCOMPARE(f.windows.settingsShown.size(), shown);
    // With the icon shown, the page it last showed; hidden, General.
    const std::optional<SettingsTab> tab =
        iconSetting ? std::nullopt : std::optional<SettingsTab>(SettingsTab(SettingsTab::General));
    for (const std::optional<SettingsTab> &page : std::as_const(f.windows.settingsShown))
        QCOMPARE(page, tab);
}

void TestStartupDelegate::signInCode_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("code"); // "-": none

    QTest::newRow("a sign-in link") << "brindlark://activate?code=abc123" << "abc123";
    QTest::newRow("other items first") << "brindlark://activate?state=1&code=xyz" << "xyz";
    QTest::newRow("an empty value is a value") << "brindlark://activate?code=" << "";
    QTest::newRow("a bare name has no value, even with a later one")
        << "brindlark://activate?code&code=later" << "-";
    QTest::newRow("no code") << "brindlark://activate?state=1" << "-";
    QTest::newRow("no query") << "brindlark://activate" << "-";
    QTest::newRow("escaped value") << "brindlark://activate?code=a%2Bb%26c" << "a+b&c";
    QTest::newRow("another scheme") << "https://activate?code=abc" << "-";
    QTest::newRow("another host") << "brindlark://settings?code=abc" << "-";
}

void TestStartupDelegate::signInCode()
{
    QFETCH(QString, url);
    QFETCH(QString, code);
    const std::optional<QString> got = AppDelegate::signInCode(QUrl(url));
    if (code == QLatin1String("-"))
        QVERIFY(!got);
    else
        QCOMPARE(got, std::optional<QString>(code));
}

void TestStartupDelegate::signInLinks_data()
{
    QTest::addColumn<bool>("serviceAddress");
    QTest::addColumn<bool>("exchanged");
    QTest::addColumn<bool>("hosted");
    QTest::addColumn<bool>("info");
    QTest::addColumn<QString>("source");

    QTest::newRow("exchanged: the hosted service becomes the source") << true << true << true << true << "brindlark";
    QTest::newRow("refused: nothing changes") << true << false << true << true << "apiKey";
    QTest::newRow("exchanged, no account details yet") << true << true << true << false << "apiKey";
    QTest::newRow("exchanged, no hosted answers in this build") << true << true << false << true << "apiKey";
    QTest::newRow("no service address: links ignored") << false << true << true << true << "apiKey";
}

void TestStartupDelegate::signInLinks()
{
    QFETCH(bool, serviceAddress);
    QFETCH(bool, exchanged);
    QFETCH(bool, hosted);
    QFETCH(bool, info);
    QFETCH(QString, source);

    AppFixture f;
    f.storeSettings(QStringLiteral("[General]\nengineKind=apiKey\n"));
    if (serviceAddress)
        f.account.baseURL = QUrl(QStringLiteral("https://service.invalid/"));
    f.account.hosted = hosted;
    f.account.info = info;
    AppModel &model = f.build();
    AppDelegate delegate(model, f.clock);
    delegate.openUrls({QUrl(QStringLiteral("brindlark://activate?code=first")), QUrl(QStringLiteral("mailto:x@y")),
                       QUrl(QStringLiteral("brindlark://activate?code=second"))});
    if (!serviceAddress) {
        QVERIFY(f.account.signIns.isEmpty());
        return;
    }
    QCOMPARE(f.account.signIns.size(), 2);
    QCOMPARE(f.account.signIns.at(0).first, QStringLiteral("first"));
    QCOMPARE(f.account.signIns.at(1).first, QStringLiteral("second"));
    f.account.signIns.at(0).second(exchanged);
    QCOMPARE(model.engineKind().rawValue(), source);
}

void TestStartupDelegate::launchArguments_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QStringList>("codes");
    QTest::addColumn<int>("reopened");

    QTest::newRow("nothing: opened again") << QStringList() << QStringList() << 1;
    QTest::newRow("only switches: opened again") << QStringList{"--autostart"} << QStringList() << 1;
    QTest::newRow("a sign-in link") << QStringList{"brindlark://activate?code=k1"} << QStringList{"k1"} << 0;
    QTest::newRow("a link of another kind: ignored") << QStringList{"https://example.org/?code=k1"} << QStringList() << 0;
    QTest::newRow("the right scheme, another host: ignored")
        << QStringList{"brindlark://elsewhere?code=k1"} << QStringList() << 0;
    QTest::newRow("capitals in the scheme or host: ignored")
        << QStringList{"BRINDLARK://activate?code=k1", "brindlark://Activate?code=k2"} << QStringList() << 0;
}

void TestStartupDelegate::launchArguments()
{
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, codes);
    QFETCH(int, reopened);

    AppFixture f;
    f.account.baseURL = QUrl(QStringLiteral("https://service.invalid/"));
    AppModel &model = f.build();
    AppDelegate delegate(model, f.clock);
    delegate.handleLaunchArguments(arguments);
    QStringList got;
    for (const auto &signIn : std::as_const(f.account.signIns))
        got << signIn.first;
    QCOMPARE(got, codes);
    QCOMPARE(f.windows.settingsShown.size(), reopened);
}

void TestStartupDelegate::terminationSavesTheHistory()
{
    AppFixture f;
    AppModel &model = f.build();
    AppDelegate delegate(model, f.clock);
    model.store().append(Card::make(QStringLiteral("kept at quit"),
                                    {QStringLiteral("Editor"), std::nullopt, CardSource::Kind::Selection}, f.clock));
    delegate.willTerminate();
    CardStore reloaded(f.clock, f.scratch.filePath(QStringLiteral("history")));
    reloaded.load();
    QCOMPARE(reloaded.cards().size(), 1);
    QCOMPARE(reloaded.cards().constFirst().snippet, QStringLiteral("kept at quit"));
}

QTEST_GUILESS_MAIN(TestStartupDelegate)
#include "tst_startupdelegate.moc"
