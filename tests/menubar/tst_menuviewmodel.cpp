// What the menu window shows: the status line, the notices in order, the mode
// menu's entries and the RECENT rows, read from the controller on the fakes.
#include "MenuTestState.h"

#include "menubar/ui/MenuViewModel.h"

#include <QtTest>

using Notice = MenuViewModel::Notice;

namespace {

// "symbol | text | button" per notice, "-" for no button.
QStringList describe(const QList<Notice> &notices)
{
    // Each notice becomes one string, so a single list comparison checks the order, the number and
    // the wording of the notices together.
    QStringList lines;
    for (const Notice &notice : notices) {
        // This kind is reduced to a fixed marker, so its own symbol, text and button are not
        // compared, only its place in the list.
        if (notice.kind == Notice::Kind::GetStarted)
            lines << QStringLiteral("first-run panel");
        else
            lines << notice.symbol + QStringLiteral(" | ") + notice.text + QStringLiteral(" | ") + notice.button.value_or(QStringLiteral("-"));
    }
    return lines;
}

// Expected last in every row where answers show here and no device is linked. A linked device or
// companion mode puts another notice in its place.
const QString offer = QStringLiteral("ipad.and.iphone | Read answers on an iPhone or iPad too | -");

} // namespace

// Qt Test runs a slot once per row of the slot with the same name plus _data, so the two names
// must stay in step. The tests that need a model build their own AppFixture, so a setting changed
// in one does not reach the next.
class TestMenuViewModel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void statusLine_data();
    void statusLine();
    void notices_data();
    void notices();
    void modeMenuMatching();
    void modeMenuChangedAfterMode_data();
    void modeMenuChangedAfterMode();
    void modeMenuDeletedOwnMode();
    void recent_data();
    void recent();
    void recentHidden();
    void lineBreaks_data();
    void lineBreaks();
    void hugeSnippetCostsLittle();
    void dots_data();
    void dots();
    void openable_data();
    void openable();
    void sectionsFollowSettings();
};

void TestMenuViewModel::statusLine_data()
{
    // The QFETCH names and types in statusLine() must match these columns. The trigger and sendKey
    // texts must be raw values that the enums know, because they are unwrapped there without a
    // check.
    QTest::addColumn<bool>("granted");
    QTest::addColumn<bool>("capturing");
    QTest::addColumn<bool>("here");
    QTest::addColumn<QString>("trigger");
    QTest::addColumn<QString>("sendKey");
    QTest::addColumn<QStringList>("peers");
    QTest::addColumn<QString>("expected");

    const QStringList none;
    const QStringList two{QStringLiteral("Ana's iPad"), QStringLiteral("Ben's iPhone")};
    // Capturing is false here as well, so this row shows which of the two texts wins when both
    // could apply.
    QTest::newRow("access missing wins over off")
        << false << false << true << "immediately" << "hotkey" << none << "Waiting for Accessibility access";
    QTest::newRow("off") << true << false << true << "immediately" << "hotkey" << none
                         << "Off. Ctrl+Alt+G still sends a selection.";
    QTest::newRow("right away") << true << true << true << "immediately" << "hotkey" << none
                                << "Answering what you select";
    QTest::newRow("after confirming") << true << true << true << "confirm" << "hotkey" << none
                                      << "Select, then click the Send button";
    QTest::newRow("key, the chord") << true << true << true << "key" << "hotkey" << none
                                    << "Select, then press Ctrl+Alt+G";
    // The raw value says Command while the line says Super: stored values keep their own names and
    // only the shown text uses this desktop's key names.
    QTest::newRow("key, double Super") << true << true << true << "key" << "doubleCommand" << none
                                       << "Select, then double-tap Super";
    QTest::newRow("key, double Alt") << true << true << true << "key" << "doubleOption" << none
                                     << "Select, then double-tap Alt";
    // The trigger is "immediately", yet the line names a device: with answers not shown here, the
    // trigger no longer decides the text. Of the two linked devices only the one greeted first
    // appears.
    QTest::newRow("companion mode, two linked: the first named")
        << true << true << false << "immediately" << "hotkey" << two << "Companion mode, answering on Ana's iPad";
    // The trigger is "key" this time, and the text again says nothing of it, nor of the chord.
    QTest::newRow("companion mode, none linked")
        << true << true << false << "key" << "hotkey" << none << "Companion mode, no device linked";
}

void TestMenuViewModel::statusLine()
{
    QFETCH(bool, granted);
    QFETCH(bool, capturing);
    QFETCH(bool, here);
    QFETCH(QString, trigger);
    QFETCH(QString, sendKey);
    QFETCH(QStringList, peers);
    QFETCH(QString, expected);

    AppFixture f;
    AppModel &model = MenuTestState::everyday(f);
    // A new id for each name keeps the peers apart as separate devices. They are greeted in table
    // order, Ana's iPad before Ben's iPhone.
    for (const QString &name : peers)
        f.link.hello(QUuid::createUuid(), name);
    model.setShowOnMac(here);
    // fromRawValue() gives an optional. Unwrapping an empty one is undefined behaviour, so a
    // misspelt value in the table would not fail cleanly here.
    model.setSendTrigger(*SendTrigger::fromRawValue(trigger));
    model.setSendKey(*AppSettings::SendKey::fromRawValue(sendKey));
    model.setCapturing(capturing);
    model.setAccessibilityGranted(granted);
    QCOMPARE(MenuViewModel(model).statusLine(), expected);
}

// The defaults describe a state in which only the companion offer is due. Each row changes just
// the fields it is about, so whatever else appears in its list comes from those changes.
struct NoticeState
{
    bool granted = true;
    bool hosted = false;
    bool signedIn = false;
    // Passed to MenuTestState::everyday(). When false, the apiKey engine has a problem to report,
    // or the first-run panel appears in a hosted build.
    bool key = true;
    // A raw value of AppSettings::EngineKind, unwrapped in notices() without a check, so it must
    // be one that the enum knows.
    QString engine = QStringLiteral("apiKey");
    std::optional<QString> paused;
    std::optional<QString> outOfDate;
    std::optional<RemoteConfigService::Update> update;
    std::optional<RemoteConfigService::Announcement> announcement;
    // Goes to the fake link, while pairingProblem goes to the model through its setter. Both end
    // up in the same kind of notice, and at most one of them is shown.
    std::optional<QString> linkProblem;
    std::optional<QString> pairingProblem;
    QStringList peers;
    bool here = true;
};
// Lets the struct travel in a QVariant, which is how addColumn() and QFETCH carry the row's state.
Q_DECLARE_METATYPE(NoticeState)

void TestMenuViewModel::notices_data()
{
    QTest::addColumn<NoticeState>("state");
    QTest::addColumn<QStringList>("expected");

    // The adjacent literals join into one string. The bars are the separators that describe() puts
    // between symbol, text and button.
    const QString access = QStringLiteral(
        "hand.raised.fill | Brindlark reads the text you select through the desktop's accessibility interface, "
        "which is switched off. Grant access switches it on. | Grant access");
    const RemoteConfigService::Update update{QStringLiteral("2.1"), QUrl(QStringLiteral("https://example.com/dl"))};

    QTest::newRow("everyday: only the companion offer") << NoticeState{} << QStringList{offer};
    {
        NoticeState s;
        s.granted = false;
        // The access notice stands in front of the offer, so swapping the two would fail this row.
        QTest::newRow("access missing first") << s << QStringList{access, offer};
    }
    {
        NoticeState s;
        s.update = update;
        QTest::newRow("update available")
            << s << QStringList{QStringLiteral("arrow.down.circle | Brindlark 2.1 is available. | Download"), offer};
        // The row above already holds its own copy of s, so this change reaches only the next row.
        // The update stays set: the symbol and text change, but the button is still Download.
        s.outOfDate = QStringLiteral("This version is no longer supported.");
        QTest::newRow("out of date replaces the update")
            << s
            << QStringList{QStringLiteral(
                               "exclamationmark.arrow.circlepath | This version is no longer supported. | Download"),
                           offer};
    }
    {
        NoticeState s;
        s.outOfDate = QStringLiteral("This version is no longer supported.");
        // The same text as in the row before, but with no update set it yields no notice at all.
        QTest::newRow("out of date without an update: nothing") << s << QStringList{offer};
    }
    {
        NoticeState s;
        s.announcement = RemoteConfigService::Announcement{QStringLiteral("a1"), QStringLiteral("New <b>modes</b>"),
                                                           QUrl(QStringLiteral("https://example.com/news"))};
        // The tags in the announcement are expected back unchanged, so the text must reach the
        // view neither stripped nor escaped.
        QTest::newRow("announcement with an address: Open")
            << s << QStringList{QStringLiteral("megaphone | New <b>modes</b> | Open"), offer};
        // Without the address the button turns from Open into OK. The update is set again to fix
        // the order of the two: update first, announcement second, offer last.
        s.announcement->url.reset();
        s.update = update;
        QTest::newRow("update, then announcement without an address: OK")
            << s
            << QStringList{QStringLiteral("arrow.down.circle | Brindlark 2.1 is available. | Download"),
                           QStringLiteral("megaphone | New <b>modes</b> | OK"), offer};
    }
    {
        NoticeState s;
        s.hosted = true;
        s.key = false;
        // Signed out, without a key and on the default apiKey engine. The later row that differs
        // only in hosted being false gets the key notice instead, so the hosted flag alone chooses
        // between panel and notice.
        QTest::newRow("hosted build, signed out, no key: first-run panel")
            << s << QStringList{QStringLiteral("first-run panel"), offer};
        // Still no key, but the account is signed in and the engine is the hosted one, so neither
        // the panel nor a key notice is due.
        s.signedIn = true;
        s.engine = QStringLiteral("brindlark");
        QTest::newRow("hosted build, signed in: nothing") << s << QStringList{offer};
        // Signing in does not silence this: the paused text takes the place of the missing-key
        // text, under the same symbol and button.
        s.paused = QStringLiteral("Hosted answers are paused.");
        QTest::newRow("hosted answers paused: the source's notice")
            << s << QStringList{QStringLiteral("key.fill | Hosted answers are paused. | Settings"), offer};
    }
    {
        NoticeState s;
        s.hosted = true;
        s.key = false;
        // Hosted, signed out and without a key, just like the panel's row. Only the engine
        // differs, and that is enough to replace the panel with this engine's own problem.
        s.engine = QStringLiteral("chatGPTPlan");
        QTest::newRow("ChatGPT plan: no panel, the source's problem")
            << s << QStringList{QStringLiteral("key.fill | Sign in to ChatGPT in Brindlark settings. | Settings"), offer};
    }
    {
        NoticeState s;
        s.key = false;
        QTest::newRow("build without hosted answers, no key: the source's notice")
            << s
            << QStringList{QStringLiteral("key.fill | Add an Anthropic API key in Brindlark settings. | Settings"),
                           offer};
    }
    {
        NoticeState s;
        s.linkProblem = QStringLiteral("Waiting for the network.");
        s.pairingProblem = QStringLiteral("The keyring is locked.");
        // Both problems are set and only one line is expected, so they are alternatives and not
        // two notices.
        QTest::newRow("link problem wins over the pairing problem")
            << s << QStringList{QStringLiteral("wifi.exclamationmark | Waiting for the network. | -"), offer};
        s.linkProblem.reset();
        QTest::newRow("pairing problem when the link has none")
            << s << QStringList{QStringLiteral("wifi.exclamationmark | The keyring is locked. | -"), offer};
    }
    {
        NoticeState s;
        s.peers = {QStringLiteral("Ana's <i>iPad</i>"), QStringLiteral("Ben")};
        // The names are joined with a comma and a space, in the order they were greeted, with
        // their markup left as it is. The offer is gone because a device is already linked.
        QTest::newRow("linked, answers here too")
            << s << QStringList{QStringLiteral("ipad.and.iphone | Also showing on Ana's <i>iPad</i>, Ben | -")};
        // Only the first words depend on this flag: "Also showing on" when answers appear here
        // too, "Showing on" when they do not.
        s.here = false;
        QTest::newRow("linked, companion mode")
            << s << QStringList{QStringLiteral("ipad.and.iphone | Showing on Ana's <i>iPad</i>, Ben | -")};
    }
    {
        NoticeState s;
        s.here = false;
        // Compared with the everyday row only the flag for showing answers here has changed, yet
        // the offer gives way to a warning with a button.
        QTest::newRow("companion mode, none linked: Link one")
            << s
            << QStringList{QStringLiteral("ipad.and.iphone | Companion mode is on, but no iPhone or iPad is linked. "
                                          "Answers are saved to History until one connects. | Link one")};
    }
}

void TestMenuViewModel::notices()
{
    QFETCH(NoticeState, state);
    QFETCH(QStringList, expected);

    AppFixture f;
    // The fakes are filled in before everyday() is asked for the model. The rest of the state goes
    // in afterwards through the model's own setters.
    f.account.hosted = state.hosted;
    f.account.signedIn = state.signedIn;
    f.remoteConfig.paused = state.paused;
    f.remoteConfig.outOfDate = state.outOfDate;
    f.remoteConfig.update = state.update;
    f.remoteConfig.announcement = state.announcement;
    f.link.problemText = state.linkProblem;
    AppModel &model = MenuTestState::everyday(f, state.key);
    model.setEngineKind(*AppSettings::EngineKind::fromRawValue(state.engine));
    model.setShowOnMac(state.here);
    model.setAccessibilityGranted(state.granted);
    if (state.pairingProblem)
        model.setPairingProblem(state.pairingProblem);
    // The fetched state is not const, and a plain range loop over its list could detach and copy
    // it. std::as_const avoids that.
    for (const QString &name : std::as_const(state.peers))
        f.link.hello(QUuid::createUuid(), name);
    QCOMPARE(describe(MenuViewModel(model).notices()), expected);
}

void TestMenuViewModel::modeMenuMatching()
{
    AppFixture f;
    AppModel &model = MenuTestState::everyday(f);
    const MenuViewModel::ModeMenu menu = MenuViewModel(model).modeMenu();
    // The defaults are the built-in "balloon" mode; every mode is offered with its symbol.
    QCOMPARE(menu.selected, QStringLiteral("balloon"));
    // Settings that match a mode need no extra entry, so the menu has exactly as many entries as
    // there are offered presets.
    QVERIFY(!menu.hasExtra());
    QCOMPARE(menu.entries.size(), model.offeredPresets().size());
    // The parentheses are needed: the preprocessor does not treat braces as grouping, so the
    // commas inside would split the macro's arguments.
    QCOMPARE(menu.entries.first(), (MenuViewModel::ModeEntry{QStringLiteral("balloon"), QStringLiteral("Balloon"),
                                                             Preset::builtIn().first().symbol}));
}

void TestMenuViewModel::modeMenuChangedAfterMode_data()
{
    QTest::addColumn<QString>("applied");
    QTest::addColumn<QString>("extra");
    QTest::newRow("after Study") << "study" << "Study (changed)";
    // The empty text equals no preset's id, so the loop in the test applies nothing. The extra
    // entry must still name Balloon, the mode that the defaults stand for.
    QTest::newRow("first launch: Balloon") << "" << "Balloon (changed)";
}

void TestMenuViewModel::modeMenuChangedAfterMode()
{
    QFETCH(QString, applied);
    QFETCH(QString, extra);
    AppFixture f;
    AppModel &model = MenuTestState::everyday(f);
    for (const Preset &preset : model.presets())
        if (preset.id == applied)
            model.applyPreset(preset, false);
    // Neither Balloon nor Study uses the Expert style, so after this the settings match neither of
    // them.
    model.setStyle(AnswerStyle::Expert);
    const MenuViewModel::ModeMenu menu = MenuViewModel(model).modeMenu();
    QCOMPARE(menu.selected, QString());
    QVERIFY(menu.hasExtra());
    // The extra entry comes last, with an empty id and no symbol. Its id equals the empty selected
    // value above, which makes it the current entry.
    QCOMPARE(menu.entries.last(), (MenuViewModel::ModeEntry{QString(), extra, QString()}));
}

void TestMenuViewModel::modeMenuDeletedOwnMode()
{
    AppFixture f;
    AppModel &model = MenuTestState::everyday(f);
    // The style is changed before saving so that the new mode differs from Balloon. With equal
    // values the settings would still match Balloon once the mode is deleted.
    model.setStyle(AnswerStyle::Expert);
    model.saveCurrentAsPreset(QStringLiteral("Mine"));
    // A copy, not a reference, because the id is still needed when the preset is removed from the
    // model. It relies on a newly saved mode being put at the end.
    const Preset mine = model.presets().last();
    model.applyPreset(mine, false);
    // Checked before the deletion, so that the change seen afterwards can only come from the
    // deletion.
    QCOMPARE(MenuViewModel(model).modeMenu().selected, mine.id);
    model.deletePreset(mine.id);
    const MenuViewModel::ModeMenu menu = MenuViewModel(model).modeMenu();
    // The settings themselves have not changed, but the mode they came from is gone. There is no
    // name left to put before "(changed)", so a general text is used.
    QCOMPARE(menu.entries.last().text, QStringLiteral("Custom settings"));
}

void TestMenuViewModel::recent_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<QStringList>("expected");
    // At most five rows are shown: of 12 cards that leaves 12, 11, 10, 9 and 8, and the seven
    // older ones drop out.
    QTest::newRow("twelve: the 12th to the 8th")
        << 12 << QStringList{"card 12", "card 11", "card 10", "card 9", "card 8"};
    QTest::newRow("three: all, newest first") << 3 << QStringList{"card 3", "card 2", "card 1"};
    QTest::newRow("none: no section") << 0 << QStringList{};
}

void TestMenuViewModel::recent()
{
    QFETCH(int, count);
    QFETCH(QStringList, expected);
    AppFixture f;
    AppModel &model = MenuTestState::everyday(f);
    MenuTestState::addCards(f, model, count);
    QStringList shown;
    for (const MenuViewModel::RecentEntry &entry : MenuViewModel(model).recent())
        shown << entry.snippet;
    QCOMPARE(shown, expected);
}

void TestMenuViewModel::recentHidden()
{
    AppFixture f;
    AppModel &model = MenuTestState::everyday(f);
    MenuTestState::addCards(f, model, 4);
    // Four cards are already stored, so the empty result comes from this setting and not from an
    // empty history.
    model.setShowOnMac(false);
    QVERIFY(MenuViewModel(model).recent().isEmpty());
}

void TestMenuViewModel::lineBreaks_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("\\n") << "one\ntwo" << "one two";
    // The pair counts as one break. Replacing each character separately would give two spaces.
    QTest::newRow("\\r\\n: one space") << "one\r\ntwo" << "one two";
    QTest::newRow("\\r") << "one\rtwo" << "one two";
    QTest::newRow("U+2028") << QStringLiteral("one\u2028two") << "one two";
    // Runs are not collapsed: each break becomes its own space, so two breaks leave two spaces.
    QTest::newRow("two breaks: two spaces") << "one\n\ntwo" << "one  two";
    QTest::newRow("markup kept as typed") << "<b>bold</b> & <img src=x>" << "<b>bold</b> & <img src=x>";
}

void TestMenuViewModel::lineBreaks()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(MenuViewModel::oneLine(text), expected);
}

void TestMenuViewModel::hugeSnippetCostsLittle()
{
    AppFixture f;
    AppModel &model = MenuTestState::everyday(f);
    // The text is 40,011 characters long and has its only break after the first 40,000, far into
    // the part that a short row has no use for.
    model.store().append(MenuTestState::card(f, QString(40000, u'x') + u'\n' + QString(10, u'y'), TurnState::Done));
    const QList<MenuViewModel::RecentEntry> rows = MenuViewModel(model).recent();
    QCOMPARE(rows.size(), 1);
    // The size must equal the limit exactly, so a snippet that is cut too short fails as well as
    // one that is too long.
    QCOMPARE(rows.first().snippet.size(), MenuViewModel::lineLimit);
    QVERIFY(!rows.first().snippet.contains(u'\n'));
}

void TestMenuViewModel::dots_data()
{
    // Stored as a number so that -1, which stands for no turn at all, fits in the same column as
    // the real states.
    QTest::addColumn<int>("state");
    QTest::addColumn<int>("dot");
    using Dot = MenuViewModel::Dot;
    QTest::newRow("no turns") << -1 << int(Dot::Secondary);
    QTest::newRow("waiting") << int(TurnState::Waiting) << int(Dot::Yellow);
    QTest::newRow("streaming") << int(TurnState::Streaming) << int(Dot::Yellow);
    QTest::newRow("done") << int(TurnState::Done) << int(Dot::Green);
    QTest::newRow("failed") << int(TurnState::Failed) << int(Dot::Red);
    // Stopped shares its dot with a card that has no turns, so the dot alone cannot tell the two
    // apart.
    QTest::newRow("stopped") << int(TurnState::Stopped) << int(Dot::Secondary);
}

void TestMenuViewModel::dots()
{
    QFETCH(int, state);
    QFETCH(int, dot);
    AppFixture f;
    // A negative number becomes an empty optional. Any other is cast first to the inner Value enum
    // and then to TurnState, undoing the int() in the table.
    const std::optional<TurnState> last =
        state < 0 ? std::nullopt : std::optional<TurnState>(TurnState(TurnState::Value(state)));
    QCOMPARE(int(MenuViewModel::dotFor(MenuTestState::card(f, QStringLiteral("x"), last))), dot);
}

void TestMenuViewModel::openable_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("opens");
    QTest::newRow("https") << "https://example.com/download" << true;
    QTest::newRow("http") << "http://example.com/" << true;
    // A local file and another program's scheme are both refused, although each is a well-formed
    // address.
    QTest::newRow("file") << "file:///usr/bin/xterm" << false;
    QTest::newRow("another program's scheme") << "steam://run/1" << false;
    // The scheme is an accepted one, so this row shows that the scheme alone is not enough.
    QTest::newRow("no host") << "https:" << false;
}

void TestMenuViewModel::openable()
{
    QFETCH(QString, address);
    QFETCH(bool, opens);
    QCOMPARE(MenuViewModel::openable(QUrl(address)), opens);
}

void TestMenuViewModel::sectionsFollowSettings()
{
    AppFixture f;
    AppModel &model = MenuTestState::everyday(f);
    // Made once, before any setting changes, and never renewed. The answers below still follow the
    // model, so the view model has to read it on each call and not keep a copy from its
    // construction.
    const MenuViewModel viewModel(model);
    model.setChatPerSelection(true);
    QVERIFY(!viewModel.showsNewChat());
    model.setChatPerSelection(false);
    QVERIFY(viewModel.showsNewChat());
    QVERIFY(viewModel.historyEnabled());
    // Nothing sets history directly: turning off answers on this computer is enough to make it
    // report disabled.
    model.setShowOnMac(false);
    QVERIFY(!viewModel.historyEnabled());
    // Key names in the desktop's notation.
    QCOMPARE(MenuViewModel::hint(), QStringLiteral("Ctrl+Alt+G sends a selection"));
    QCOMPARE(MenuViewModel::newChatTitle(), QStringLiteral("New chat  Ctrl+Alt+N"));
    // Only the opening sentence is fixed here, so the rest of the tooltip can change without
    // failing this test.
    QVERIFY(MenuViewModel::modeMenuTooltip().startsWith(QStringLiteral("Ctrl+Alt+M steps to the next mode.")));
}

QTEST_MAIN(TestMenuViewModel)
#include "tst_menuviewmodel.moc"
