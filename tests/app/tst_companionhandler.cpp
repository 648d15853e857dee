// A linked companion: what it receives when it says hello, and what its
// messages do. Messages arrive through the recording link's callbacks.
#include "AppFixture.h"
#include "LogCapture.h"

#include "app/CompanionHandler.h"
#include "app/Startup.h"
#include "core/StrictJson.h"

#include <QtTest>

namespace {

// Wires the link's callbacks the way start-up does.
AppModel &linkedModel(AppFixture &f)
{
    AppModel &model = f.build();
    // The link hands over the connection first, while the model's handler takes the message first,
    // so the lambda below swaps them. Both lambdas hold a reference to the model that the fixture
    // built, so they are valid only while that model lives.
    f.link.onHello = [&model](const QUuid &connection) { model.companionLinked(connection); };
    f.link.onMessage = [&model](const QUuid &connection, const PhoneMessage &message) {
        model.handlePhoneMessage(message, connection);
    };
    return model;
}

// Goes through the real wire decoder, so a test message has to be valid protocol JSON. A bad one
// aborts the whole run with qFatal instead of failing one row, because it is a mistake in the test
// and not in the handler.
PhoneMessage phoneMessage(const QByteArray &json)
{
    StrictJson::Error error;
    const std::optional<PhoneMessage> message = PhoneMessage::decode(json, &error);
    if (!message)
        qFatal("bad test message %s", json.constData());
    return *message;
}

// Card texts start with their number padded to three digits, so card 7 reads "007 xxxxxxxxxx".
// Cards come oldest first, and the tests rely on this when they take the newest ones from the end.
// snippetLength counts only the x's after the number.
QList<Card> cards(const FakeClock &clock, int count, int snippetLength = 10)
{
    QList<Card> made;
    for (int i = 1; i <= count; ++i)
        made << Card::make(QStringLiteral("%1 ").arg(i, 3, 10, QLatin1Char('0')) + QString(snippetLength, u'x'),
                           CardSource{QStringLiteral("Editor"), std::nullopt, CardSource::Kind::Selection}, clock);
    return made;
}

// The first three characters are the card's number from cards(), which is enough to tell which
// cards are in a list.
QStringList snippetsOf(const QList<Card> &list)
{
    QStringList snippets;
    for (const Card &card : list)
        snippets << card.snippet.left(3);
    return snippets;
}

} // namespace

class TestCompanionHandler : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void hello_data();
    void hello();
    void pingIsAnsweredOnThatConnectionOnly();
    void patch_data();
    void patch();
    void patchOverEveryFieldEndsWithTheMode();
    void cardListCutToTheFrame();
    void helloWithinASmallFrame();
    void ask_data();
    void ask();
    void requestsAboutCards();
};

void TestCompanionHandler::hello_data()
{
    QTest::addColumn<int>("stored");
    QTest::addColumn<QString>("first"); // first snippet sent
    QTest::addColumn<int>("sent");

    // 41 stored less 40 sent leaves one card out at the old end, so the list opens with 002.
    QTest::newRow("41 cards: the newest 40") << 41 << "002" << 40;
    QTest::newRow("3 cards: all") << 3 << "001" << 3;
    // With no cards there is no first snippet; hello() skips that check when sent is 0.
    QTest::newRow("none") << 0 << QString() << 0;
}

void TestCompanionHandler::hello()
{
    QFETCH(int, stored);
    QFETCH(QString, first);
    QFETCH(int, sent);

    AppFixture f;
    AppModel &model = linkedModel(f);
    const QList<Card> all = cards(f.clock, stored);
    model.store().setCards(all);
    // Capture starts after the model is built and filled, so the exact comparison at the end
    // covers the lines of the hello alone.
    LogCapture log;
    const QUuid phone = QUuid::createUuid();

    f.link.hello(phone, QStringLiteral("Sam's iPhone"));

    // The order is fixed: hello, then state, then cards. The QVERIFY on each pointer below ends
    // the test before a message of another type could be read through a null pointer.
    QCOMPARE(f.link.sent.size(), 3);
    for (const auto &[message, connection] : f.link.sent)
        QCOMPARE(connection, phone);
    QVERIFY(f.link.broadcasts.isEmpty());
    const MacMessage::Hello *hello = f.link.sent[0].first.as<MacMessage::Hello>();
    QVERIFY(hello);
    QCOMPARE(hello->hello.version, 1);
    QCOMPARE(hello->hello.name, Startup::machineName());
    QVERIFY(!hello->hello.name.isEmpty());
    const MacMessage::State *state = f.link.sent[1].first.as<MacMessage::State>();
    QVERIFY(state);
    QCOMPARE(state->state, model.macState());
    const MacMessage::Cards *list = f.link.sent[2].first.as<MacMessage::Cards>();
    QVERIFY(list);
    QCOMPARE(list->cards.size(), sent);
    // The sent cards keep their stored order: for 41 cards this is all.mid(1), for 3 cards
    // all.mid(0), and for none an empty list.
    QCOMPARE(list->cards, all.mid(all.size() - sent));
    if (sent)
        QCOMPARE(list->cards.first().snippet.left(3), first);
    // Exactly one line is logged, and it holds a placeholder where the device's name would stand.
    // Any further line, or the name itself, fails the comparison.
    QCOMPARE(log.texts(), QStringList{QStringLiteral("companion linked: <private>")});
}

void TestCompanionHandler::pingIsAnsweredOnThatConnectionOnly()
{
    AppFixture f;
    linkedModel(f);
    const QUuid linked = QUuid::createUuid();
    const QUuid stranger = QUuid::createUuid();
    f.link.hello(linked, QStringLiteral("iPad"));
    // Drops the replies to the hello, so that index 0 below is the answer to the ping.
    f.link.sent.clear();

    // A connection that never said hello is answered too.
    f.link.deliver(stranger, PhoneMessage::Ping{});
    QCOMPARE(f.link.sent.size(), 1);
    QCOMPARE(f.link.sent[0].first, MacMessage(MacMessage::Pong{}));
    QCOMPARE(f.link.sent[0].second, stranger);
    QVERIFY(f.link.broadcasts.isEmpty());

    // A hello that reaches the message handler does nothing.
    f.link.deliver(linked, PhoneMessage::Hello{PhoneHello{QStringLiteral("again"), 3}});
    // Still 1 because the earlier pong was not cleared; a reply to this hello would make it 2.
    QCOMPARE(f.link.sent.size(), 1);
    QVERIFY(f.link.broadcasts.isEmpty());
}

void TestCompanionHandler::patch_data()
{
    // Lines placed under [General] in the stored settings before the model is built.
    QTest::addColumn<QString>("ini");
    QTest::addColumn<bool>("openAI"); // the answer source is the OpenAI key
    QTest::addColumn<QByteArray>("patch");
    // How many state messages are broadcast because of the patch. 0 means the patch changed
    // nothing that companions need to hear about.
    QTest::addColumn<int>("pushes");
    QTest::addColumn<QString>("check"); // a setting and its text afterwards: "key=value"

    const QString threeNotes = QStringLiteral("standingNotes=a1, b2, c3\n");
    // The stored value is false and the patch asks for true, so an ignored patch and an applied
    // one end differently. The next row sends the same patch under the other source and expects
    // the change.
    QTest::newRow("motion under an OpenAI source is ignored")
        << "motion=false\n" << true << QByteArray(R"({"motion":true})") << 0 << "motion=false";
    QTest::newRow("motion under the Anthropic key") << "motion=false\n" << false << QByteArray(R"({"motion":true})") << 1
                                                    << "motion=true";
    QTest::newRow("note index past the end") << threeNotes << false << QByteArray(R"({"forgetNote":5})") << 0
                                             << "standingNotes=a1|b2|c3";
    QTest::newRow("note index below 0") << threeNotes << false << QByteArray(R"({"forgetNote":-1})") << 0
                                        << "standingNotes=a1|b2|c3";
    // Indexes count from 0: removing index 0 from a1, b2, c3 leaves b2, c3. Indexes 5 and -1 in
    // the rows above fall outside 0 to 2 and leave the list alone without a push.
    QTest::newRow("note index 0 removes the first") << threeNotes << false << QByteArray(R"({"forgetNote":0})") << 1
                                                    << "standingNotes=b2|c3";
    QTest::newRow("clear notes") << threeNotes << false << QByteArray(R"({"clearNotes":true})") << 1 << "standingNotes=";
    QTest::newRow("false switches do nothing") << threeNotes << false << QByteArray(R"({"newChat":false,"clearNotes":false})")
                                               << 0 << "standingNotes=a1|b2|c3";
    // The unknown mode adds no push and does not stop the patch, so the single push comes from the
    // style.
    QTest::newRow("a mode that is gone; the rest applies")
        << QString() << false << QByteArray(R"({"presetID":"gone","style":"plain"})") << 1 << "style=plain";
    // Each of the two fields pushes once, though only the first is read back.
    QTest::newRow("any language text is taken")
        << QString() << false << QByteArray(R"({"translateTo":"Klingon","replyLanguage":"Same as selection"})") << 2
        << "translateTo=Klingon";
    QTest::newRow("trigger and balloon") << QString() << false << QByteArray(R"({"trigger":"confirm","balloon":false})") << 2
                                         << "showOnMac=false";
    QTest::newRow("capturing") << QString() << false << QByteArray(R"({"capturing":true})") << 1 << "capturing=true";
    QTest::newRow("empty patch") << QString() << false << QByteArray("{}") << 0 << "capturing=false";
}

void TestCompanionHandler::patch()
{
    QFETCH(QString, ini);
    QFETCH(bool, openAI);
    QFETCH(QByteArray, patch);
    QFETCH(int, pushes);
    QFETCH(QString, check);

    AppFixture f;
    // Stored before linkedModel() builds the model, so the model starts with the row's settings.
    f.storeSettings(QStringLiteral("[General]\n") + ini);
    AppModel &model = linkedModel(f);
    if (openAI) {
        // A stored OpenAI source is never restored at launch; it is chosen afterwards.
        model.setEngineKind(AppSettings::EngineKind::OpenAIKey);
        // Choosing the source may broadcast as well; clearing here leaves only the patch's own
        // pushes to count.
        f.link.broadcasts.clear();
    }
    // Wraps the row's patch in the message envelope: {} becomes {"patch":{"_0":{}}}. The
    // connection is a new id that never said hello, so patches are taken without one.
    f.link.deliver(QUuid::createUuid(), phoneMessage(R"({"patch":{"_0":)" + patch + "}}"));

    QCOMPARE(f.link.stateCount(), pushes);
    // Splits at the first equals sign: "standingNotes=b2|c3" gives the key standingNotes and the
    // text b2|c3. "standingNotes=" gives an empty text, which is also what an empty list joins to.
    const QString key = check.section(u'=', 0, 0);
    const QString expected = check.section(u'=', 1);
    // Reads the setting by its Qt property name, so a new row needs no new code here. String lists
    // are joined with a bar, the style is read through its raw value, and the rest, such as
    // booleans, through QVariant's own text.
    const QVariant value = model.property(key.toLatin1().constData());
    const QString actual = value.canConvert<QStringList>() && value.typeId() == QMetaType::QStringList
                               ? value.toStringList().join(u'|')
                           : key == QStringLiteral("style") ? model.style().rawValue()
                                                             : value.toString();
    QCOMPARE(actual, expected);
}

void TestCompanionHandler::patchOverEveryFieldEndsWithTheMode()
{
    // What applying the mode alone pushes, to count the full patch's pushes.
    int modePushes = 0;
    {
        // Measured on a separate fixture, so the total further down need not change when the mode
        // covers more or fewer settings.
        AppFixture f;
        linkedModel(f);
        f.link.deliver(QUuid::createUuid(), phoneMessage(R"({"patch":{"_0":{"presetID":"study"}}})"));
        modePushes = f.link.stateCount();
        QVERIFY(modePushes > 0);
    }

    AppFixture f;
    // Starting values are chosen so that the patch has something to change: two notes, one to
    // forget and one left to clear, and chatPerSelection on so that it can go off.
    f.storeSettings(QStringLiteral("[General]\nstandingNotes=a1, b2\nchatPerSelection=true\n"));
    AppModel &model = linkedModel(f);
    f.link.deliver(QUuid::createUuid(),
                   phoneMessage(R"({"patch":{"_0":{"capturing":true,"mode":"translate","motion":false,)"
                                R"("translateTo":"German","replyLanguage":"French","style":"plain",)"
                                R"("trigger":"key","balloon":false,"chatPerSelection":false,"newChat":true,)"
                                R"("presetID":"study","forgetNote":1,"clearNotes":true}}})"));

    // Nine single settings, the mode's own pushes, the removed note and the cleared notes.
    QCOMPARE(f.link.stateCount(), 9 + modePushes + 2);
    // The mode wins over the single settings it covers …
    QCOMPARE(model.mode(), BrindMode(BrindMode::Explain));
    QCOMPARE(model.style().rawValue(), QStringLiteral("tutor"));
    QCOMPARE(model.sendTrigger(), SendTrigger(SendTrigger::Immediately));
    QCOMPARE(model.showOnMac(), true);
    QCOMPARE(model.chatPerSelection(), false);
    QCOMPARE(model.motion(), true);
    // … and leaves the others as the patch set them.
    QCOMPARE(model.capturing(), true);
    QCOMPARE(model.translateTo(), QStringLiteral("German"));
    QCOMPARE(model.replyLanguage(), QStringLiteral("French"));
    QCOMPARE(model.standingNotes(), QStringList());
    // The mode still counts as matching although German and French were set beside it, so those
    // two languages are not part of the match.
    QCOMPARE(model.matchingPreset()->id, QStringLiteral("study"));
    // The new chat was asked for while chats were shared (after chatPerSelection went off).
    QCOMPARE(f.link.notices().first(), QStringLiteral("New chat. Your next selection starts it."));
    // The mode panel stays closed for a companion's change.
    QVERIFY(f.modePanel.shown.isEmpty());
}

void TestCompanionHandler::cardListCutToTheFrame()
{
    FakeClock clock;
    // 45 cards exceed the cap of 40, and each text has over 1000 characters, so card sizes
    // dominate the byte counts below.
    const QList<Card> all = cards(clock, 45, 1000);
    // The exact encoded size of the 40 newest cards, 006 to 045. Measuring it here keeps the
    // limits right if the encoding changes.
    const qint64 full = MacMessage(MacMessage::Cards{all.mid(5)}).encode().size();
    const qint64 newestThree = MacMessage(MacMessage::Cards{all.mid(42)}).encode().size();

    QCOMPARE(CompanionHandler::recentCardsFitting(all, full), all.mid(5));
    // One byte too few costs a whole card, and it is the oldest that goes: 006 is dropped and 007
    // leads.
    QCOMPARE(snippetsOf(CompanionHandler::recentCardsFitting(all, full - 1)).first(), QStringLiteral("007"));
    // The limit is inclusive.
    QCOMPARE(CompanionHandler::recentCardsFitting(all, newestThree), all.mid(42));
    // 500 spare bytes cannot hold another card of over 1000 characters, so the list stays at 043
    // to 045.
    QCOMPARE(CompanionHandler::recentCardsFitting(all, newestThree + 500), all.mid(42));
    // One byte below the size of three cards leaves two, 044 and 045.
    QCOMPARE(CompanionHandler::recentCardsFitting(all, newestThree - 1), all.mid(43));
    // Not even the newest card fits: an empty list goes out.
    QCOMPARE(CompanionHandler::recentCardsFitting(all, 200), QList<Card>());
    // The empty list itself fits in 200 bytes, so it can still be sent when no card does.
    QVERIFY(CompanionHandler::fitsOneFrame(MacMessage::Cards{{}}, 200));
    QVERIFY(!CompanionHandler::fitsOneFrame(MacMessage::Cards{all}, full));
}

void TestCompanionHandler::helloWithinASmallFrame()
{
    AppFixture f;
    AppModel &model = linkedModel(f);
    const QList<Card> all = cards(f.clock, 41, 1000);
    model.store().setCards(all);
    const QUuid phone = QUuid::createUuid();
    // linked() is called directly below instead of through the link's hello, so the peer is listed
    // by hand.
    f.link.peerList.append({phone, QStringLiteral("iPad")});
    // The larger of these two sizes becomes the limit, so that the state goes out whole. The
    // two-card result also needs the state to be smaller than a list of three such cards.
    const qint64 state = MacMessage(MacMessage::State{model.macState()}).encode().size();
    const qint64 newestTwo = MacMessage(MacMessage::Cards{all.mid(39)}).encode().size();
    LogCapture log;

    // The state fits; the list keeps its newest cards that fit.
    CompanionHandler(model, std::max(state, newestTwo)).linked(phone);
    QCOMPARE(f.link.sent.size(), 3);
    QCOMPARE(f.link.sent[2].first, MacMessage(MacMessage::Cards{all.mid(39)}));
    // The cap of 40 is applied to the 41 cards first and the frame limit after it, hence "2 of the
    // 40".
    QVERIFY(log.contains(QStringLiteral("companion: 2 of the 40 newest card(s) sent")));

    // A message that cannot be cut is left out, and the rest still goes.
    f.link.sent.clear();
    // 120 bytes hold the hello and an empty card list but not the state. The card list therefore
    // moves up to index 1.
    CompanionHandler(model, 120).linked(phone);
    QCOMPARE(f.link.sent.size(), 2);
    QVERIFY(f.link.sent[0].first.as<MacMessage::Hello>());
    QCOMPARE(f.link.sent[1].first, MacMessage(MacMessage::Cards{}));
    QVERIFY(log.contains(QStringLiteral("companion: state message of %1 bytes left out").arg(state)));
}

void TestCompanionHandler::ask_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("snippet"); // empty: no card

    // Text that is empty after trimming makes no card at all.
    QTest::newRow("spaces and line ends only") << " \n\t \n" << QString();
    QTest::newRow("trimmed") << "  what is a monad?\n" << "what is a monad?";
}

void TestCompanionHandler::ask()
{
    QFETCH(QString, text);
    QFETCH(QString, snippet);

    AppFixture f;
    // One chat for all selections is switched on, so there is a running chat the question could
    // join; the last check depends on this.
    f.storeSettings(QStringLiteral("[General]\nchatPerSelection=false\n"));
    AppModel &model = linkedModel(f);
    f.link.deliver(QUuid::createUuid(), PhoneMessage::Ask{text});

    if (snippet.isEmpty()) {
        QVERIFY(model.store().cards().isEmpty());
        return;
    }
    QCOMPARE(model.store().cards().size(), 1);
    const Card card = model.store().cards().first();
    QCOMPARE(card.snippet, snippet);
    // No connection said hello in this test, so the source name iPhone does not come from a linked
    // device's name.
    QCOMPARE(card.source, (CardSource{QStringLiteral("iPhone"), std::nullopt, CardSource::Kind::Phone}));
    QCOMPARE(card.turns.first().mode, BrindMode(BrindMode::Answer));
    // The answer belongs on the phone, so no balloon opens on the desktop.
    QVERIFY(f.balloons.shown.isEmpty());
    // A phone question never joins the running chat.
    QCOMPARE(model.currentChatID(), std::nullopt);
}

void TestCompanionHandler::requestsAboutCards()
{
    AppFixture f;
    AppModel &model = linkedModel(f);
    const QList<Card> stored = cards(f.clock, 2);
    QList<Card> withTurns = stored;
    for (Card &card : withTurns) {
        // Gives each card one finished translation, so the follow-up and the rerun have an earlier
        // turn to build on.
        Turn turn = Turn::make(BrindMode::Translate, false, f.clock);
        turn.state = TurnState::Done;
        turn.answer = QStringLiteral("Done.");
        card.turns << turn;
    }
    model.store().setCards(withTurns);
    const QUuid phone = QUuid::createUuid();

    // A follow-up and a rerun add turns (no engine here, so they fail at once).
    f.link.deliver(phone, PhoneMessage::FollowUp{withTurns[0].id, QStringLiteral(" and then? ")});
    f.link.deliver(phone, PhoneMessage::Rerun{withTurns[1].id, BrindMode::Simplify, false});
    // Lets queued work run before the turns are examined.
    QCoreApplication::processEvents();
    // The finished turn plus the follow-up make 2. The question is stored trimmed, and the
    // follow-up takes its mode from the card's earlier turn, while the rerun uses the mode named
    // in its message.
    QCOMPARE(model.store().card(withTurns[0].id)->turns.size(), 2);
    QCOMPARE(model.store().card(withTurns[0].id)->turns.last().question, std::optional<QString>("and then?"));
    QCOMPARE(model.store().card(withTurns[0].id)->turns.last().mode, BrindMode(BrindMode::Translate));
    QCOMPARE(model.store().card(withTurns[1].id)->turns.last().mode, BrindMode(BrindMode::Simplify));

    // Stop and delete of unknown cards change nothing; a delete of a known one removes it.
    f.link.broadcasts.clear();
    f.link.deliver(phone, PhoneMessage::Stop{QUuid::createUuid()});
    QVERIFY(f.link.broadcasts.isEmpty());
    f.link.deliver(phone, PhoneMessage::Delete{{withTurns[1].id}});
    QCOMPARE(model.store().cards().size(), 1);
    // The whole broadcast list is compared, so the delete sends one removal with that id and no
    // state or card list besides.
    QCOMPARE(f.link.broadcasts, QList<MacMessage>{MacMessage(MacMessage::Removed{{withTurns[1].id}})});
}

QTEST_GUILESS_MAIN(TestCompanionHandler)
#include "tst_companionhandler.moc"
