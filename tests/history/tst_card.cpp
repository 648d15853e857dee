/*
 * Checks how cards and turns are turned into JSON and back, and which documents the reader
 * refuses. Most tests start from fullCard, change one thing in it and pass it through encodeList,
 * decodeList, toJson or fromJson. The rest pin the raw values of the enumerations, the busy rule,
 * equality and the stamps that make takes from a clock. The tests share no state, so their order
 * does not matter.
 */
#include "history/Card.h"

#include "FakeClock.h"

#include <QJsonDocument>
#include <QTest>

#include <limits>

namespace {

// The first turn leaves question, animate, marked, markedIn and error unset, and the second has
// them set, so one card covers both forms. The second turn's id is random, so the cards from two
// calls are never equal; compare with a copy instead.
Card fullCard()
{
    Card card;
    card.id = QUuid::fromString(QStringLiteral("11111111-2222-3333-4444-555555555555"));
    // Fifteen significant digits, so a writer that rounds to fewer fails the round trip.
    card.createdAt = 790000000.123456;
    // Quotes and a line break need escaping in JSON, and the emoji takes two UTF-16 units, so both
    // the escaping and the UTF-8 conversion are exercised.
    card.snippet = QStringLiteral("Photons carry \"momentum\"\n— ünïcödé 😀");
    card.source = {QStringLiteral("Firefox"), QStringLiteral("org.mozilla.firefox"), CardSource::Kind::Hotkey};
    Turn first;
    first.id = QUuid::fromString(QStringLiteral("aaaaaaaa-bbbb-cccc-dddd-eeeeeeeeeeee"));
    first.mode = BrindMode::Simplify;
    first.motion = true;
    first.answer = QStringLiteral("**Light** has momentum.");
    first.state = TurnState::Done;
    first.model = QStringLiteral("claude-x");
    first.startedAt = 790000000.5;
    first.finishedAt = 790000003.25;
    Turn second = first;
    second.id = QUuid::createUuid();
    second.question = QStringLiteral("And mass?");
    second.animate = true;
    // Set to false on purpose: a present false has to stay distinct from an absent value.
    second.marked = false;
    second.markedIn = QStringLiteral("Text Editor");
    second.error = QStringLiteral("The answer was cut short at the length limit.");
    second.state = TurnState::Failed;
    card.turns = {first, second};
    card.topics = QStringList{QStringLiteral("Photons"), QStringLiteral("Momentum")};
    return card;
}

// The card must have finite dates, because the result of encodeList is used without a test. A
// failed read ends the process through qFatal: QVERIFY leaves by a plain return, which a function
// that returns a Card cannot use.
Card roundTrip(const Card &card)
{
    StrictJson::Error error;
    const std::optional<QList<Card>> back = Card::decodeList(*Card::encodeList({card}), &error);
    if (!back || back->size() != 1)
        qFatal("round trip failed: %s", qPrintable(error.text()));
    return back->first();
}

// Only the id and the start are set, so the other keys show the defaults of a new Turn.
QJsonObject minimalTurnJson()
{
    Turn turn;
    turn.id = QUuid::createUuid();
    turn.startedAt = 12.75;
    return turn.toJson();
}

} // namespace

class TestCard : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void roundTrip_data()
    {
        QTest::addColumn<Card>("card");
        const Card full = fullCard();
        QTest::newRow("every optional present") << full;

        Card bare = full;
        bare.topics.reset();
        bare.source.bundleID.reset();
        for (Turn &turn : bare.turns) {
            turn.question.reset();
            turn.animate.reset();
            turn.marked.reset();
            turn.markedIn.reset();
            turn.error.reset();
            turn.model.reset();
            turn.finishedAt.reset();
        }
        QTest::newRow("every optional absent") << bare;

        // A list that is present but empty must not come back as an absent one, and a card may
        // have no turns at all.
        Card emptyTopics = bare;
        emptyTopics.topics = QStringList();
        emptyTopics.turns.clear();
        QTest::newRow("empty topics, no turns") << emptyTopics;

        Card negative = full;
        // A negative date lies before the reference date, and 1e-9 would become zero if fractions
        // were written with a fixed six digits.
        negative.createdAt = -1234.000001;
        negative.turns[0].startedAt = 1e-9;
        QTest::newRow("dates before 2001 and tiny fractions") << negative;
    }
    void roundTrip()
    {
        QFETCH(Card, card);
        // The leading colons pick the helper above; without them the name would mean this test
        // slot, which hides it.
        QCOMPARE(::roundTrip(card), card);
    }

    // The history file is written as text directly; it must be the very form toJson gives.
    void textFormMatchesObjectForm_data() { roundTrip_data(); }
    // Parsing the text first makes the comparison blind to spacing and key order. Two cards are
    // used so that the separator between list elements is covered as well.
    void textFormMatchesObjectForm()
    {
        QFETCH(Card, card);
        const QList<Card> cards{card, fullCard()};
        const QByteArray text = *Card::encodeList(cards);
        QCOMPARE(QJsonDocument::fromJson(text).array(), Card::listToJson(cards));
    }

    // JSON has no infinity or NaN. One such date makes encodeList return nothing for the whole
    // list, so a caller never gets a text with a card left out.
    void datesThatJsonCannotHoldAreNotWritten()
    {
        Card card = fullCard();
        card.turns[1].finishedAt = std::numeric_limits<double>::infinity();
        QVERIFY(!Card::encodeList({card}));
        // Clears the first bad date, so that the second refusal can come only from createdAt.
        card.turns[1].finishedAt = std::nullopt;
        card.createdAt = std::numeric_limits<double>::quiet_NaN();
        QVERIFY(!Card::encodeList({card}));
    }

    void optionalKeysWrittenOnlyWhenPresent()
    {
        const Card full = fullCard();
        QJsonObject json = full.toJson();
        QCOMPARE(json.keys(), (QStringList{"createdAt", "id", "snippet", "source", "topics", "turns"}));
        QCOMPARE(json.value("id").toString(), QStringLiteral("11111111-2222-3333-4444-555555555555"));
        QCOMPARE(json.value("source").toObject().keys(), (QStringList{"appName", "bundleID", "kind"}));
        QCOMPARE(json.value("source").toObject().value("kind").toString(), QStringLiteral("hotkey"));
        // The six keys of a minimal turn plus seven optional ones: question, animate, marked,
        // markedIn, error, model and finishedAt. The count holds only if marked is written
        // although it is false.
        QCOMPARE(json.value("turns").toArray().at(1).toObject().keys().size(), 13);

        // An empty topic list is written as an empty array, while an unset one leaves the key out
        // and reads back as unset.
        Card empty = full;
        empty.topics = QStringList();
        QCOMPARE(empty.toJson().value("topics"), QJsonValue(QJsonArray()));
        empty.topics.reset();
        QVERIFY(!empty.toJson().contains("topics"));
        QCOMPARE(::roundTrip(empty).topics, std::nullopt);
    }

    // These six keys are written even when they hold defaults. A new key that is written
    // unconditionally breaks this test.
    void minimalTurnHasSixKeys()
    {
        const QJsonObject json = minimalTurnJson();
        QCOMPARE(json.keys(), (QStringList{"answer", "id", "mode", "motion", "startedAt", "state"}));
        QCOMPARE(json.value("mode").toString(), QStringLiteral("auto"));
        QCOMPARE(json.value("state").toString(), QStringLiteral("waiting"));
        QCOMPARE(json.value("motion"), QJsonValue(false));
        StrictJson::Context context;
        const Turn back = Turn::fromJson(StrictJson::Value(json, context));
        // Turn::fromJson returns a turn in any case and reports trouble through the context, so
        // the context has to be asked before the turn is used.
        QVERIFY(context.ok());
        QCOMPARE(back.toJson(), json);
    }

    // Each row edits one turn or source key of an otherwise valid history document.
    void fatalInputs_data()
    {
        QTest::addColumn<QString>("record"); // "turn", "source" or "card"
        QTest::addColumn<QString>("key");
        // An undefined value can stand for removal because JSON itself cannot hold one; null is a
        // separate case with its own row.
        QTest::addColumn<QJsonValue>("value"); // undefined: remove the key

        QTest::newRow("unknown state") << "turn" << "state" << QJsonValue("paused");
        QTest::newRow("unknown kind") << "source" << "kind" << QJsonValue("email");
        QTest::newRow("mode in the wrong case") << "turn" << "mode" << QJsonValue("Auto");
        QTest::newRow("turn without answer") << "turn" << "answer" << QJsonValue(QJsonValue::Undefined);
        QTest::newRow("card without snippet") << "card" << "snippet" << QJsonValue(QJsonValue::Undefined);
        QTest::newRow("null answer") << "turn" << "answer" << QJsonValue(QJsonValue::Null);
        // A number is not taken for a boolean, even 1.
        QTest::newRow("motion given as 1") << "turn" << "motion" << QJsonValue(1);
        QTest::newRow("date as a string") << "turn" << "startedAt" << QJsonValue("2026-01-01T00:00:00Z");
        QTest::newRow("optional date as a string") << "turn" << "finishedAt" << QJsonValue("soon");
        // QUuid itself would accept the braces, so the reader has to be stricter than the Qt
        // parser.
        QTest::newRow("id with braces") << "card" << "id" << QJsonValue("{11111111-2222-3333-4444-555555555555}");
        QTest::newRow("topics not a list") << "card" << "topics" << QJsonValue("Photons");
        QTest::newRow("source not an object") << "card" << "source" << QJsonValue("Firefox");
    }
    void fatalInputs()
    {
        QFETCH(QString, record);
        QFETCH(QString, key);
        QFETCH(QJsonValue, value);
        const auto edit = [&](QJsonObject &object) {
            if (value.isUndefined())
                object.remove(key);
            else
                object.insert(key, value);
        };
        QJsonObject card = fullCard().toJson();
        if (record == "card") {
            edit(card);
        } else if (record == "source") {
            // Qt hands out nested objects and arrays as copies, so the edited copy has to be put
            // back into the card. The turns below need this twice, once for the array and once for
            // the card.
            QJsonObject source = card.value("source").toObject();
            edit(source);
            card.insert("source", source);
        } else {
            QJsonArray turns = card.value("turns").toArray();
            QJsonObject turn = turns.at(1).toObject();
            edit(turn);
            turns.replace(1, turn);
            card.insert("turns", turns);
        }
        // A valid card before the bad one: the whole document still fails.
        const QJsonArray document{fullCard().toJson(), card};
        StrictJson::Error error;
        QVERIFY(!Card::decodeList(QJsonDocument(document).toJson(), &error));
        // The error must point to the second card and to the edited key: in the "unknown state"
        // row the path starts with "[1]" and ends with "state". This also holds for a key that was
        // removed.
        QVERIFY2(error.path.startsWith("[1]") && error.path.endsWith(key), qPrintable(error.text()));
    }

    // Three things are forgiven: an id in lower case, an unknown key, and null for an optional
    // value, which reads as absent. Null for a required value is still fatal, as the "null answer"
    // row shows.
    void lenientWhereAllowed()
    {
        QJsonObject card = fullCard().toJson();
        card.insert("id", "11111111-2222-3333-4444-55555555555a");
        card.insert("futureField", QJsonObject{{"x", 1}});
        QJsonObject source = card.value("source").toObject();
        source.insert("bundleID", QJsonValue::Null);
        card.insert("source", source);
        const std::optional<Card> read = Card::fromJson(card);
        QVERIFY(read);
        QCOMPARE(StrictJson::uuidText(read->id), QStringLiteral("11111111-2222-3333-4444-55555555555A"));
        QVERIFY(!read->source.bundleID);
    }

    // The mode's raw value is what a turn stores, and matching is case-sensitive, so a changed
    // spelling would no longer match histories already written. The joined lists pin both the
    // spelling and the order of allCases.
    void rawValues()
    {
        QCOMPARE(BrindMode::fromRawValue(u"Auto"), std::nullopt);
        QCOMPARE(BrindMode::fromRawValue(u"auto"), BrindMode(BrindMode::Auto));
        QCOMPARE(BrindMode::allCases().size(), 6);
        QCOMPARE(AnswerStyle::allCases().size(), 8);
        QCOMPARE(SendTrigger::allCases().size(), 3);
        QStringList raws;
        for (BrindMode mode : BrindMode::allCases())
            raws << mode.rawValue();
        QCOMPARE(raws.join(','), QStringLiteral("auto,explain,answer,simplify,summarize,translate"));
        raws.clear();
        for (AnswerStyle style : AnswerStyle::allCases())
            raws << style.rawValue();
        QCOMPARE(raws.join(','), QStringLiteral("standard,brief,plain,steps,expert,tutor,adhd,dyslexia"));
        raws.clear();
        for (SendTrigger trigger : SendTrigger::allCases())
            raws << trigger.rawValue();
        QCOMPARE(raws.join(','), QStringLiteral("immediately,confirm,key"));
        QCOMPARE(BrindMode(BrindMode::Translate).symbol(), QStringLiteral("character.bubble"));
        QCOMPARE(BrindMode(BrindMode::Auto).doneLabel(), QStringLiteral("Another pass"));
        QCOMPARE(AnswerStyle(AnswerStyle::Expert).detail(),
                 QStringLiteral("Dense and precise, in the field's own terms. No basics, no analogies."));
        QVERIFY(CardSource::Kind(CardSource::Kind::Phone).isPhoneOrTyped());
        QVERIFY(!CardSource::Kind(CardSource::Kind::Clipboard).isPhoneOrTyped());
    }

    void busy_data()
    {
        // The states travel as plain integers and are cast back to TurnState::Value in the test.
        QTest::addColumn<QList<int>>("states");
        QTest::addColumn<bool>("busy");
        QTest::newRow("no turns") << QList<int>{} << false;
        QTest::newRow("last of three streaming")
            << QList<int>{TurnState::Done, TurnState::Failed, TurnState::Streaming} << true;
        QTest::newRow("waiting") << QList<int>{TurnState::Waiting} << true;
        QTest::newRow("all ended") << QList<int>{TurnState::Done, TurnState::Failed, TurnState::Stopped} << false;
    }
    // A waiting or streaming turn makes the card busy; done, failed and stopped turns do not, and
    // neither does an empty list.
    void busy()
    {
        QFETCH(QList<int>, states);
        QFETCH(bool, busy);
        Card card;
        for (int state : states) {
            Turn turn;
            turn.state = TurnState::Value(state);
            card.turns.append(turn);
        }
        QCOMPARE(card.isBusy(), busy);
    }

    void equalityComparesAnswers()
    {
        // The copy keeps the same ids, so a comparison by id alone would call the two cards equal.
        Card a = fullCard();
        Card b = a;
        QCOMPARE(a, b);
        b.turns[1].answer += QLatin1Char('.');
        QVERIFY(!(a == b));
    }

    // The fake clock stands still between the two calls, so card and turn must carry exactly the
    // same time. Reading the system clock in either make would break the equality.
    void makeUsesTheClock()
    {
        FakeClock clock;
        const Card card = Card::make(QStringLiteral("x"), {}, clock);
        const Turn turn = Turn::make(BrindMode::Explain, true, clock);
        QVERIFY(!card.id.isNull());
        QVERIFY(card.id != turn.id);
        QCOMPARE(StrictJson::fromReferenceSeconds(card.createdAt), clock.now());
        QCOMPARE(turn.startedAt, card.createdAt);
        QCOMPARE(turn.state, TurnState(TurnState::Waiting));
        QVERIFY(!turn.finishedAt);
    }
};

QTEST_GUILESS_MAIN(TestCard)
#include "tst_card.moc"
