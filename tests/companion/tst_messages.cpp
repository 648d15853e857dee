/*
 * Checks the JSON form of the messages that a phone and a Mac exchange, down to the exact bytes.
 * Encoding rows pair a message with its expected text and run it out through encode() and back
 * through decode(). Accepting rows give the decoder text that may differ from what the encoder
 * writes, and rejecting rows must come back as an empty optional. The fixtures in the anonymous
 * namespace serve both directions, and some rows spell out their values in literal JSON, so a
 * changed fixture can break rows further down.
 */
#include "companion/MacMessage.h"
#include "companion/PhoneMessage.h"

#include <QJsonDocument>
#include <QTest>

namespace {

const QUuid cardId(QStringLiteral("{6F9619FF-8B86-D011-B42D-00C04FC964FF}"));
const QUuid turnId(QStringLiteral("{0A1B2C3D-4E5F-4061-8293-A4B5C6D7E8F9}"));
// The spelling expected in encoded messages. QUuid::toString() gives lower case in braces by
// default, so the encoder has to convert. The lower-case twin below serves as accepted input and
// as text that must not appear in output.
const QByteArray cardText = "6F9619FF-8B86-D011-B42D-00C04FC964FF";
const QByteArray cardTextLower = "6f9619ff-8b86-d011-b42d-00c04fc964ff";

Turn sampleTurn()
{
    Turn turn;
    turn.id = turnId;
    turn.question = QStringLiteral("And in plain words?");
    turn.mode = BrindMode::Simplify;
    turn.motion = true;
    // The colon is followed by an asterisk, not a space. cardsTravelAsHistoryJson() searches the
    // raw bytes for a colon and a space to detect indented JSON, so sample text containing that
    // pair would fail the check.
    turn.answer = QStringLiteral("**Short:** it stores energy.");
    turn.state = TurnState::Done;
    // Quarters, halves and eighths of a second are exact in binary, so the times in these samples
    // can be compared for equality after a trip through JSON.
    turn.startedAt = 760000000.25;
    turn.finishedAt = 760000004.5;
    return turn;
}

Card sampleCard()
{
    Card card;
    card.id = cardId;
    card.createdAt = 760000000.125;
    card.snippet = QStringLiteral("A capacitor stores energy in an electric field.");
    card.source = CardSource{QStringLiteral("Firefox"), QStringLiteral("org.mozilla.firefox"), CardSource::Kind::Selection};
    card.turns = {sampleTurn()};
    card.topics = QStringList{QStringLiteral("Capacitors")};
    return card;
}

MacState sampleState()
{
    // The expected text in macEncoding_data() lists exactly the seven fields set here. The
    // comparison is byte for byte, so a field that adds a key to the output also needs that key in
    // the row.
    MacState state;
    state.capturing = true;
    state.mode = BrindMode::Explain;
    state.motion = true;
    state.translateTo = QStringLiteral("English");
    state.replyLanguage = QStringLiteral("English");
    state.style = AnswerStyle::Standard;
    state.engineLabel = QString::fromUtf8("API key · Claude");
    return state;
}

} // namespace

// Qt Test runs the private slots as tests and calls the slot with the same name plus _data first
// to fill the rows. A renamed test therefore needs its _data slot renamed too.
class TestMessages : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void phoneEncoding_data();
    void phoneEncoding();
    void macEncoding_data();
    void macEncoding();
    void cardsTravelAsHistoryJson();
    void phoneAccepts_data();
    void phoneAccepts();
    void phoneRejects_data();
    void phoneRejects();
    void macRejects_data();
    void macRejects();
    void envelopeError_data();
    void envelopeError();
};

void TestMessages::phoneEncoding_data()
{
    QTest::addColumn<PhoneMessage>("message");
    QTest::addColumn<QByteArray>("json");

    // Two fields are set and the rest stay unset. Unset fields must be left out of the JSON, not
    // written as null, as the "patch" and "empty patch" rows show.
    StatePatch patch;
    patch.capturing = true;
    patch.style = AnswerStyle::Brief;

    // Literals are wrapped in QByteArray because Qt Test stores a streamed plain literal as a
    // QString, which would not match the column type. Rows that append cardText already yield a
    // QByteArray.
    QTest::newRow("hello") << PhoneMessage(PhoneMessage::Hello{{QStringLiteral("Ada's iPhone"), 2}})
                           << QByteArray(R"({"hello":{"_0":{"name":"Ada's iPhone","version":2}}})");
    QTest::newRow("followUp") << PhoneMessage(PhoneMessage::FollowUp{cardId, QStringLiteral("Why?")})
                              << R"({"followUp":{"cardID":")" + cardText + R"(","text":"Why?"}})";
    QTest::newRow("rerun") << PhoneMessage(PhoneMessage::Rerun{cardId, BrindMode::Summarize, true})
                           << R"({"rerun":{"cardID":")" + cardText + R"(","mode":"summarize","motion":true}})";
    QTest::newRow("ask") << PhoneMessage(PhoneMessage::Ask{QStringLiteral("What is \"entropy\"?")})
                         << QByteArray(R"({"ask":{"text":"What is \"entropy\"?"}})");
    QTest::newRow("stop") << PhoneMessage(PhoneMessage::Stop{cardId}) << R"({"stop":{"cardID":")" + cardText + R"("}})";
    QTest::newRow("patch") << PhoneMessage(PhoneMessage::Patch{patch})
                           << QByteArray(R"({"patch":{"_0":{"capturing":true,"style":"brief"}}})");
    QTest::newRow("empty patch") << PhoneMessage(PhoneMessage::Patch{}) << QByteArray(R"({"patch":{"_0":{}}})");
    // The turn id merely stands in as a second id. It sorts before the card id as text but is
    // expected after it, so the list must keep its given order.
    QTest::newRow("delete") << PhoneMessage(PhoneMessage::Delete{{cardId, turnId}})
                            << R"({"delete":{"cardIDs":[")" + cardText + R"(","0A1B2C3D-4E5F-4061-8293-A4B5C6D7E8F9"]}})";
    QTest::newRow("delete nothing") << PhoneMessage(PhoneMessage::Delete{}) << QByteArray(R"({"delete":{"cardIDs":[]}})");
    QTest::newRow("ping") << PhoneMessage(PhoneMessage::Ping{}) << QByteArray(R"({"ping":{}})");
}

void TestMessages::phoneEncoding()
{
    QFETCH(PhoneMessage, message);
    QFETCH(QByteArray, json);

    // Exact bytes are compared, so key order counts: QJsonObject keeps its keys sorted, and the
    // expected texts follow that order.
    QCOMPARE(message.encode(), json);
    StrictJson::Error error;
    const std::optional<PhoneMessage> back = PhoneMessage::decode(json, &error);
    QVERIFY2(back, qPrintable(error.text()));
    QCOMPARE(*back, message);
    // Cuts the case name out of the expected text, starting after the opening brace and quote. For
    // {"ping":{}} the next quote is at index 6, so mid(2, 4) gives "ping".
    QCOMPARE(back->caseName(), QString::fromUtf8(json.mid(2, json.indexOf('"', 2) - 2)));
}

void TestMessages::macEncoding_data()
{
    QTest::addColumn<MacMessage>("message");
    QTest::addColumn<QByteArray>("json");

    // No version is passed here, so the 1 in the expected text pins the default.
    QTest::newRow("hello") << MacMessage(MacMessage::Hello{{QStringLiteral("Studio")}})
                           << QByteArray(R"({"hello":{"_0":{"name":"Studio","version":1}}})");
    QTest::newRow("state without problem")
        << MacMessage(MacMessage::State{sampleState()})
        << QByteArray(R"({"state":{"_0":{"capturing":true,"engineLabel":"API key · Claude","mode":"explain","motion":true,)"
                      R"("replyLanguage":"English","style":"standard","translateTo":"English"}}})");
    QTest::newRow("delta") << MacMessage(MacMessage::Delta{cardId, turnId, QStringLiteral("more ")})
                           << R"({"delta":{"cardID":")" + cardText
                                  + R"(","text":"more ","turnID":"0A1B2C3D-4E5F-4061-8293-A4B5C6D7E8F9"}})";
    QTest::newRow("removed") << MacMessage(MacMessage::Removed{{cardId}})
                             << R"({"removed":{"cardIDs":[")" + cardText + R"("]}})";
    QTest::newRow("pong") << MacMessage(MacMessage::Pong{}) << QByteArray(R"({"pong":{}})");
    QTest::newRow("nudge is a bare text") << MacMessage(MacMessage::Nudge{Nudge::Previous})
                                          << QByteArray(R"({"nudge":{"_0":"previous"}})");
    QTest::newRow("notice") << MacMessage(MacMessage::Notice{QStringLiteral("New chat. Your next selection starts it.")})
                            << QByteArray(R"({"notice":{"_0":"New chat. Your next selection starts it."}})");
    QTest::newRow("empty card list") << MacMessage(MacMessage::Cards{}) << QByteArray(R"({"cards":{"_0":[]}})");
}

void TestMessages::macEncoding()
{
    QFETCH(MacMessage, message);
    QFETCH(QByteArray, json);

    QCOMPARE(message.encode(), json);
    StrictJson::Error error;
    const std::optional<MacMessage> back = MacMessage::decode(json, &error);
    QVERIFY2(back, qPrintable(error.text()));
    QCOMPARE(*back, message);
}

void TestMessages::cardsTravelAsHistoryJson()
{
    const Card card = sampleCard();
    Card second = sampleCard();
    second.id = QUuid(QStringLiteral("{11111111-2222-4333-8444-555555555555}"));
    // The second card covers the sparse form: no topics value at all, and a list of turns that is
    // present but empty. Both must survive the round trip.
    second.topics.reset();
    second.turns.clear();

    const QList<MacMessage> messages{MacMessage::Card{card}, MacMessage::Cards{{card, second}},
                                     MacMessage::Turn{cardId, sampleTurn()}};
    for (const MacMessage &message : messages) {
        const QByteArray bytes = message.encode();
        // Messages must be compact JSON on a single line. A line break inside a string would be
        // escaped, so a raw one could only come from indentation.
        QVERIFY(!bytes.contains('\n') && !bytes.contains(": "));
        QVERIFY2(!bytes.contains(cardTextLower), bytes.constData());
        const std::optional<MacMessage> back = MacMessage::decode(bytes);
        QVERIFY2(back, bytes.constData());
        QCOMPARE(*back, message);
    }
    // A card inside a message must have the same JSON as Card::toJson() gives by itself, so the
    // two forms cannot drift apart.
    const QJsonObject cardJson = MacMessage(MacMessage::Card{card}).toJson();
    QCOMPARE(cardJson.value("card").toObject().value("_0").toObject(), card.toJson());
    // The name "turn" occurs twice: the outer key selects the case, the inner one holds the turn,
    // with the id of its card beside it.
    const QJsonObject turnJson = MacMessage(MacMessage::Turn{cardId, sampleTurn()}).toJson().value("turn").toObject();
    QCOMPARE(turnJson.value("turn").toObject(), sampleTurn().toJson());
    QCOMPARE(turnJson.value("cardID").toString(), QString::fromLatin1(cardText));
}

void TestMessages::phoneAccepts_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<PhoneMessage>("expected");

    QTest::newRow("ping with keys inside") << QByteArray(R"({"ping":{"at":12,"x":null}})") << PhoneMessage(PhoneMessage::Ping{});
    // Only known case names count towards the one allowed key, so "version" is ignored here, while
    // a second known case is refused in phoneRejects_data().
    QTest::newRow("ask beside an unknown key") << QByteArray(R"({"ask":{"text":"hi"},"version":2})")
                                               << PhoneMessage(PhoneMessage::Ask{QStringLiteral("hi")});
    // In the raw literal, \n is a JSON escape that decodes to a real line break. The text must
    // arrive untrimmed, even if it is nothing but white space.
    QTest::newRow("ask of spaces reads") << QByteArray(R"({"ask":{"text":"  \n "}})")
                                         << PhoneMessage(PhoneMessage::Ask{QStringLiteral("  \n ")});
    QTest::newRow("lower-case card id") << R"({"stop":{"cardID":")" + cardTextLower + R"("}})"
                                        << PhoneMessage(PhoneMessage::Stop{cardId});
    QTest::newRow("delete with empty list") << QByteArray(R"({"delete":{"cardIDs":[]}})")
                                            << PhoneMessage(PhoneMessage::Delete{});
    QTest::newRow("unknown payload keys") << R"({"followUp":{"cardID":")" + cardText + R"(","text":"and?","lang":"en"}})"
                                          << PhoneMessage(PhoneMessage::FollowUp{cardId, QStringLiteral("and?")});
    // Zero is a real value for forgetNote and must not be taken for unset, whereas a null style
    // reads as unset.
    StatePatch bare;
    bare.forgetNote = 0;
    QTest::newRow("patch with nulls") << QByteArray(R"({"patch":{"_0":{"forgetNote":0,"style":null}}})")
                                      << PhoneMessage(PhoneMessage::Patch{bare});
}

void TestMessages::phoneAccepts()
{
    QFETCH(QByteArray, json);
    QFETCH(PhoneMessage, expected);
    StrictJson::Error error;
    const std::optional<PhoneMessage> message = PhoneMessage::decode(json, &error);
    QVERIFY2(message, qPrintable(error.text()));
    QCOMPARE(*message, expected);
}

void TestMessages::phoneRejects_data()
{
    QTest::addColumn<QByteArray>("json");

    // Each row must fail as a whole; nothing is repaired or skipped to save the rest of a message.
    QTest::newRow("not JSON") << QByteArray(R"({"ping":{})");
    QTest::newRow("trailing garbage") << QByteArray(R"({"ping":{}} x)");
    QTest::newRow("array") << QByteArray(R"([{"ping":{}}])");
    QTest::newRow("text") << QByteArray(R"("ping")");
    QTest::newRow("empty object") << QByteArray("{}");
    QTest::newRow("two cases") << QByteArray(R"({"ask":{"text":"hi"},"ping":{}})");
    QTest::newRow("case in wrong letter case") << QByteArray(R"({"Ping":{}})");
    QTest::newRow("a case only the computer sends") << QByteArray(R"({"pong":{}})");
    QTest::newRow("ping null") << QByteArray(R"({"ping":null})");
    QTest::newRow("ping true") << QByteArray(R"({"ping":true})");
    QTest::newRow("ping list") << QByteArray(R"({"ping":[]})");
    QTest::newRow("rerun without motion") << R"({"rerun":{"cardID":")" + cardText + R"(","mode":"explain"}})";
    QTest::newRow("rerun with unknown mode") << R"({"rerun":{"cardID":")" + cardText + R"(","mode":"shout","motion":false}})";
    QTest::newRow("rerun mode in wrong case") << R"({"rerun":{"cardID":")" + cardText + R"(","mode":"Explain","motion":false}})";
    QTest::newRow("followUp text null") << R"({"followUp":{"cardID":")" + cardText + R"(","text":null}})";
    // QUuid itself parses the braced form, so the decoder has to be stricter than that
    // constructor.
    QTest::newRow("card id in braces") << R"({"stop":{"cardID":"{)" + cardText + R"(}"}})";
    QTest::newRow("card id not a UUID") << QByteArray(R"({"stop":{"cardID":"card-1"}})");
    QTest::newRow("card id missing") << QByteArray(R"({"stop":{}})");
    QTest::newRow("ask text as number") << QByteArray(R"({"ask":{"text":42}})");
    QTest::newRow("delete ids as text") << R"({"delete":{"cardIDs":")" + cardText + R"("}})";
    // One bad element spoils the whole list, so the valid id before it is not returned alone.
    QTest::newRow("delete with a bad id") << R"({"delete":{"cardIDs":[")" + cardText + R"(",7]}})";
    QTest::newRow("hello without version") << QByteArray(R"({"hello":{"_0":{"name":"iPad"}}})");
    QTest::newRow("hello without _0") << QByteArray(R"({"hello":{"name":"iPad","version":1}})");
    QTest::newRow("patch without _0") << QByteArray(R"({"patch":{}})");
    // Null is accepted for a field inside a patch, but not for the patch itself.
    QTest::newRow("patch _0 null") << QByteArray(R"({"patch":{"_0":null}})");
    // The valid capturing value must not get through without the bad style, or half a patch would
    // be applied.
    QTest::newRow("patch with one bad field") << QByteArray(R"({"patch":{"_0":{"capturing":true,"style":"fancy"}}})");
    QTest::newRow("patch position as fraction") << QByteArray(R"({"patch":{"_0":{"forgetNote":0.5}}})");
}

void TestMessages::phoneRejects()
{
    QFETCH(QByteArray, json);
    StrictJson::Error error;
    QVERIFY(!PhoneMessage::decode(json, &error));
    QVERIFY(!error.reason.isEmpty());
}

void TestMessages::macRejects_data()
{
    QTest::addColumn<QByteArray>("json");

    QTest::newRow("nudge with capital") << QByteArray(R"({"nudge":{"_0":"Down"}})");
    // A nudge travels as a bare string, unlike the message cases, which are objects keyed by name.
    QTest::newRow("nudge as object") << QByteArray(R"({"nudge":{"_0":{"down":{}}}})");
    QTest::newRow("state without mode")
        << QByteArray(R"({"state":{"_0":{"capturing":true,"motion":true,"translateTo":"a","replyLanguage":"b","engineLabel":"c"}}})");
    QTest::newRow("card missing snippet") << QByteArray(R"({"card":{"_0":{"id":")" + cardText + R"("}}})");
    // The two directions have separate sets of cases: ping is valid from a phone and refused here,
    // and pong the other way round.
    QTest::newRow("a case only companions send") << QByteArray(R"({"ping":{}})");
    QTest::newRow("notice as number") << QByteArray(R"({"notice":{"_0":3}})");
    QTest::newRow("delta without turn id") << R"({"delta":{"cardID":")" + cardText + R"(","text":"x"}})";
}

void TestMessages::macRejects()
{
    QFETCH(QByteArray, json);
    QVERIFY(!MacMessage::decode(json));
}

void TestMessages::envelopeError_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::newRow("empty object") << QByteArray("{}");
    QTest::newRow("two cases") << QByteArray(R"({"ask":{"text":"a"},"ping":{}})");
    // Two keys are present, but neither is a phone case: the match is case-sensitive, and pong
    // belongs to the Mac. The count is therefore zero, which gives the same error as two cases.
    QTest::newRow("only unknown keys") << QByteArray(R"({"Ping":{},"pong":{}})");
}

void TestMessages::envelopeError()
{
    QFETCH(QByteArray, json);
    StrictJson::Error error;
    QVERIFY(!PhoneMessage::decode(json, &error));
    // The fault lies in the outermost object, so there is no key to name and the path stays empty.
    QCOMPARE(error.path, QString());
    QCOMPARE(error.reason, QStringLiteral("Invalid number of keys found, expected one."));
}

// Provides a main() with a QCoreApplication, so no display is needed. The moc include must follow
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestMessages)
#include "tst_messages.moc"
