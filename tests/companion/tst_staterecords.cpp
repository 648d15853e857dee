/*
 * Pins down the JSON form of the records exchanged between computer and phone, and the display
 * texts that go with them. Most tests go through read(), which turns strict parsing into an
 * optional: a record is either read completely or not at all. The recurring rule is that an absent
 * field, an empty one and a false one are three different things, and that null in an optional
 * field counts as absent. The last two tests install a translator to see which texts are
 * translated and which stay as they are.
 */
#include "companion/Greeting.h"
#include "companion/MacState.h"
#include "core/Nudge.h"
#include "companion/PresetBrief.h"
#include "companion/ProviderLabel.h"
#include "companion/StatePatch.h"
#include "menubar/Preset.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QTest>
#include <QTranslator>

namespace {

// Looks only at the source text and ignores the context, so the tests do not depend on the class
// that asks for the translation. For other texts it returns a null string, which makes Qt fall
// back to the source.
class FakeTranslator : public QTranslator
{
public:
    QString translate(const char *, const char *source, const char *, int) const override
    {
        const QString key = QString::fromUtf8(source);
        if (key == u"Claude by Anthropic")
            return QStringLiteral("Claude d’Anthropic");
        // A trap: this text appears in a label only if providerLabel() sends the name through
        // translation.
        if (key == u"OpenAI")
            return QStringLiteral("should never be used");
        if (key == u"Your own mode.")
            return QStringLiteral("Votre mode.");
        if (key == u"Study")
            return QStringLiteral("Étude");
        return {};
    }
    // A QTranslator without loaded data reports itself as empty, and installTranslator() then
    // returns false, which would fail the QVERIFY around it.
    bool isEmpty() const override { return false; }
};

// Stops the whole program on malformed text. Otherwise a typing error in a fixture would yield an
// empty object, and a test that expects rejection would pass for the wrong reason.
QJsonObject parse(const QByteArray &json)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError)
        qFatal("fixture is not JSON: %s", json.constData());
    return document.object();
}

// Gives the record, or nothing if any part of it was refused. The error is copied out before the
// context goes out of scope, and is left untouched when reading succeeds.
template <typename Record>
std::optional<Record> read(const QJsonObject &json, StrictJson::Error *error = nullptr)
{
    StrictJson::Context context;
    Record record = Record::fromJson(StrictJson::Value(json, context));
    // fromJson() returns a record even after a failure, so only the context tells whether its
    // contents may be used.
    if (!context.ok()) {
        if (error)
            *error = *context.error();
        return std::nullopt;
    }
    return record;
}

// What the controller fills for a computer that captures, explains, has no
// problem, scroll keys off, one chat per selection and no matching mode.
MacState everydayState()
{
    // Sets 15 fields. The four left unset are problem, scrollKeysLabel, newChatKey and presetID;
    // the key counts in the tests below depend on this.
    MacState state;
    state.capturing = true;
    state.mode = BrindMode::Explain;
    state.motion = true;
    state.translateTo = QStringLiteral("English");
    state.replyLanguage = QStringLiteral("Same as selection");
    state.style = AnswerStyle::Standard;
    state.trigger = SendTrigger::Immediately;
    state.sendKeyLabel = QString::fromUtf8("press ⌃⌥G");
    state.engineLabel = QString::fromUtf8("API key · Claude Sonnet");
    state.balloon = true;
    state.chatPerSelection = true;
    state.presets = QList<PresetBrief>{{QStringLiteral("balloon"), QStringLiteral("Balloon"), QStringLiteral("Everyday.")}};
    state.notes = QStringList{QStringLiteral("I am a nurse"), QStringLiteral("Use metric units")};
    state.animations = true;
    state.provider = QStringLiteral("anthropic");
    return state;
}

// The smallest state the tests read successfully: no optional field is present.
const QByteArray requiredOnly =
    R"({"capturing":false,"mode":"auto","motion":false,"translateTo":"French","replyLanguage":"English","engineLabel":"Brindlark · Sonnet"})";

} // namespace

class TestStateRecords : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void stateWrittenWithFifteenKeys();
    void fullStateRoundTrip();
    void emptyPresetsWrittenAsArray();
    void stateReadsWithOptionalsAbsent_data();
    void stateReadsWithOptionalsAbsent();
    void stateRejects_data();
    void stateRejects();
    void stateEquality();
    void patchReads_data();
    void patchReads();
    void patchRejectsAsAWhole_data();
    void patchRejectsAsAWhole();
    void patchRoundTrip();
    void nudgeFromRawText_data();
    void nudgeFromRawText();
    void greeting_data();
    void greeting();
    void presetBriefFromMode();
    void providerLabelTexts();
};

void TestStateRecords::stateWrittenWithFifteenKeys()
{
    const QJsonObject json = everydayState().toJson();
    // Both lists are sorted, so only the set of keys matters. A field that is unset has to be
    // missing from it.
    QStringList keys = json.keys();
    keys.sort();
    QStringList expected{"animations", "balloon", "capturing", "chatPerSelection", "engineLabel", "mode", "motion",
                         "notes", "presets", "provider", "replyLanguage", "sendKeyLabel", "style", "translateTo",
                         "trigger"};
    expected.sort();
    QCOMPARE(keys, expected);
    // Guards against writing an absent field as null, which the reader would accept and so would
    // not reveal.
    for (const QJsonValue &value : json)
        QVERIFY(!value.isNull());
    QCOMPARE(json.value("mode").toString(), QStringLiteral("explain"));
    QCOMPARE(json.value("style").toString(), QStringLiteral("standard"));
    QCOMPARE(json.value("trigger").toString(), QStringLiteral("immediately"));
    QCOMPARE(json.value("presets").toArray().first().toObject(),
             parse(R"({"id":"balloon","name":"Balloon","blurb":"Everyday."})"));
}

void TestStateRecords::fullStateRoundTrip()
{
    MacState state = everydayState();
    state.problem = QStringLiteral("Add your API key in Settings.");
    state.scrollKeysLabel = QString::fromUtf8("⌃⌥⇧");
    state.newChatKey = QString::fromUtf8("⌃⌥N");
    // Set to false, as animations is below, to show that a false optional is written and read back
    // as false and does not turn into an absent one.
    state.chatPerSelection = false;
    state.presetID = QStringLiteral("study");
    state.provider = QStringLiteral("openai");
    state.animations = false;
    const QJsonObject json = state.toJson();
    // The 15 everyday fields plus the four set here.
    QCOMPARE(json.size(), 19);
    // Compares an optional with a plain state, so a failed read counts as unequal.
    QCOMPARE(read<MacState>(json), state);
}

void TestStateRecords::emptyPresetsWrittenAsArray()
{
    MacState state = everydayState();
    // An empty list is present, so it has to be written as [] and come back as an empty list.
    // Dropping the key would turn it into "not stated", which compares as different.
    state.presets = QList<PresetBrief>{};
    state.notes = QStringList{};
    const QJsonObject json = state.toJson();
    QVERIFY(json.value("presets").isArray());
    QVERIFY(json.value("presets").toArray().isEmpty());
    QVERIFY(json.value("notes").isArray());
    QCOMPARE(read<MacState>(json), state);
}

void TestStateRecords::stateReadsWithOptionalsAbsent_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::newRow("six required keys") << requiredOnly;
    // Null is accepted here because these fields are optional. For a required field it is an
    // error, as the "motion null" row of stateRejects shows.
    QTest::newRow("optionals as null")
        << QByteArray(R"({"capturing":false,"mode":"auto","motion":false,"translateTo":"French","replyLanguage":"English","engineLabel":"Brindlark · Sonnet",)"
                      R"("problem":null,"style":null,"presets":null,"notes":null,"presetID":null,"balloon":null})");
    // Unknown keys are skipped whatever they hold, even a nested object.
    QTest::newRow("unknown keys beside")
        << QByteArray(R"({"capturing":false,"mode":"auto","motion":false,"translateTo":"French","replyLanguage":"English","engineLabel":"Brindlark · Sonnet",)"
                      R"("battery":0.5,"theme":{"dark":true}})");
}

void TestStateRecords::stateReadsWithOptionalsAbsent()
{
    QFETCH(QByteArray, json);
    StrictJson::Error error;
    const std::optional<MacState> state = read<MacState>(parse(json), &error);
    QVERIFY2(state, qPrintable(error.text()));
    // capturing and motion are not set, so this also checks that they default to false. The
    // optional fields stay absent, which is how both missing and null keys have to read.
    MacState expected;
    expected.mode = BrindMode::Auto;
    expected.translateTo = QStringLiteral("French");
    expected.replyLanguage = QStringLiteral("English");
    expected.engineLabel = QString::fromUtf8("Brindlark · Sonnet");
    QCOMPARE(*state, expected);
}

void TestStateRecords::stateRejects_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QByteArray>("value"); // empty: the key is removed

    QTest::newRow("mode missing") << "mode" << QByteArray();
    QTest::newRow("engineLabel missing") << "engineLabel" << QByteArray();
    QTest::newRow("capturing as text") << "capturing" << QByteArray(R"("true")");
    QTest::newRow("motion null") << "motion" << QByteArray("null");
    // The names of enumeration values are case-sensitive: "explain" reads, "Explain" does not.
    QTest::newRow("mode in wrong case") << "mode" << QByteArray(R"("Explain")");
    QTest::newRow("unknown style") << "style" << QByteArray(R"("fancy")");
    QTest::newRow("trigger as number") << "trigger" << QByteArray("1");
    // Numbers are not taken as truth values, so 0 is not false.
    QTest::newRow("balloon as number") << "balloon" << QByteArray("0");
    QTest::newRow("problem as Boolean") << "problem" << QByteArray("false");
    QTest::newRow("presets as object") << "presets" << QByteArray("{}");
    // The missing blurb is inside a list element, yet it rejects the whole state; the element is
    // not skipped.
    QTest::newRow("incomplete preset") << "presets" << QByteArray(R"([{"id":"a","name":"b"}])");
    QTest::newRow("preset name null") << "presets" << QByteArray(R"([{"id":"a","name":null,"blurb":""}])");
    QTest::newRow("note not a text") << "notes" << QByteArray(R"(["a",2])");
    QTest::newRow("notes as text") << "notes" << QByteArray(R"("a")");
}

void TestStateRecords::stateRejects()
{
    QFETCH(QString, key);
    QFETCH(QByteArray, value);

    QJsonObject json = everydayState().toJson();
    // The unchanged state has to read first. Only then is the rejection at the end due to the one
    // key that was changed.
    QVERIFY(read<MacState>(json));
    // An empty value stands for removal. Other values are wrapped, 1 becoming {"v":1}, because
    // parse() returns only objects; the bare value is then taken out and replaces the original.
    if (value.isEmpty())
        json.remove(key);
    else
        json.insert(key, parse("{\"v\":" + value + "}").value("v"));
    QVERIFY(!read<MacState>(json));
}

void TestStateRecords::stateEquality()
{
    const MacState state = everydayState();
    MacState reordered = state;
    // Notes are compared in order, so the same two notes swapped make a different state.
    std::reverse(reordered.notes->begin(), reordered.notes->end());
    QVERIFY(!(state == reordered));
    MacState noProblem = state;
    MacState emptyProblem = state;
    // A null QString assigned to the optional still makes it present, so this is a state with an
    // empty problem, not one without a problem.
    emptyProblem.problem = QString();
    QVERIFY(!(noProblem == emptyProblem));
    MacState otherBlurb = state;
    (*otherBlurb.presets)[0].blurb = QStringLiteral("Other.");
    QVERIFY(!(state == otherBlurb));
    // Also confirms that the edits above changed only the copies, although the lists share their
    // data until one of them is modified.
    QCOMPARE(state, everydayState());
}

void TestStateRecords::patchReads_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<StatePatch>("expected");

    // No field of a patch is required, so an empty object is a valid patch that changes nothing.
    QTest::newRow("empty") << QByteArray("{}") << StatePatch{};
    StatePatch capture;
    capture.capturing = false;
    QTest::newRow("one field") << QByteArray(R"({"capturing":false})") << capture;
    QTest::newRow("nulls read as absent") << QByteArray(R"({"capturing":false,"style":null,"forgetNote":null})") << capture;
    StatePatch falses;
    // A switch sent as false stays distinguishable from one that was not sent.
    falses.newChat = false;
    falses.clearNotes = false;
    QTest::newRow("false switches") << QByteArray(R"({"newChat":false,"clearNotes":false})") << falses;
    StatePatch negative;
    // Reading checks that the position is a whole number but not its range. A patch that reads may
    // therefore still name a note that does not exist.
    negative.forgetNote = -1;
    QTest::newRow("negative position reads") << QByteArray(R"({"forgetNote":-1})") << negative;
    StatePatch settings;
    settings.mode = BrindMode::Translate;
    settings.style = AnswerStyle::Dyslexia;
    settings.trigger = SendTrigger::Confirm;
    settings.translateTo = QStringLiteral("German");
    // The id is taken as plain text and not looked up, unlike mode, style and trigger, whose
    // values have to be known.
    settings.presetID = QStringLiteral("no-such-mode");
    QTest::newRow("enumerations and texts")
        << QByteArray(R"({"mode":"translate","style":"dyslexia","trigger":"confirm","translateTo":"German","presetID":"no-such-mode","unknown":1})")
        << settings;
}

void TestStateRecords::patchReads()
{
    QFETCH(QByteArray, json);
    QFETCH(StatePatch, expected);
    StrictJson::Error error;
    const std::optional<StatePatch> patch = read<StatePatch>(parse(json), &error);
    QVERIFY2(patch, qPrintable(error.text()));
    QCOMPARE(*patch, expected);
}

void TestStateRecords::patchRejectsAsAWhole_data()
{
    QTest::addColumn<QByteArray>("json");
    // The valid capturing field must not take effect on its own: one bad field discards the entire
    // patch.
    QTest::newRow("unknown style beside a valid field") << QByteArray(R"({"capturing":true,"style":"fancy"})");
    QTest::newRow("mode in wrong case") << QByteArray(R"({"capturing":true,"mode":"Auto"})");
    // A fraction is refused and not cut down to 1, which would point at a different note than the
    // sender gave.
    QTest::newRow("position as fraction") << QByteArray(R"({"forgetNote":1.5})");
    QTest::newRow("position as text") << QByteArray(R"({"forgetNote":"1"})");
    QTest::newRow("Boolean as number") << QByteArray(R"({"balloon":1})");
    QTest::newRow("text as Boolean") << QByteArray(R"({"replyLanguage":true})");
}

void TestStateRecords::patchRejectsAsAWhole()
{
    QFETCH(QByteArray, json);
    QVERIFY(!read<StatePatch>(parse(json)));
}

void TestStateRecords::patchRoundTrip()
{
    // Sets each of the 13 fields the patch is expected to write. The count is checked separately
    // because a field overlooked by both the writer and operator== would slip through the round
    // trip.
    StatePatch patch;
    patch.capturing = true;
    patch.mode = BrindMode::Simplify;
    patch.motion = false;
    patch.translateTo = QStringLiteral("Arabic");
    patch.replyLanguage = QStringLiteral("French");
    patch.style = AnswerStyle::Tutor;
    patch.trigger = SendTrigger::Key;
    patch.balloon = false;
    patch.chatPerSelection = true;
    patch.newChat = true;
    patch.presetID = QStringLiteral("silent");
    patch.forgetNote = 2;
    patch.clearNotes = true;
    QCOMPARE(patch.toJson().size(), 13);
    QCOMPARE(read<StatePatch>(patch.toJson()), patch);
    // Absent fields leave no trace, not even a null.
    QVERIFY(StatePatch{}.toJson().isEmpty());
}

void TestStateRecords::nudgeFromRawText_data()
{
    QTest::addColumn<QString>("raw");
    // Using -1 for "none" works only while the values of Nudge are not negative;
    // nudgeFromRawText() tells the two cases apart by the sign.
    QTest::addColumn<int>("expected"); // -1: none

    QTest::newRow("down") << "down" << int(Nudge::Down);
    QTest::newRow("up") << "up" << int(Nudge::Up);
    QTest::newRow("top") << "top" << int(Nudge::Top);
    QTest::newRow("bottom") << "bottom" << int(Nudge::Bottom);
    QTest::newRow("next") << "next" << int(Nudge::Next);
    QTest::newRow("previous") << "previous" << int(Nudge::Previous);
    QTest::newRow("capital D") << "Down" << -1;
    // The text has to match exactly; spaces are not trimmed.
    QTest::newRow("padded") << " down" << -1;
    QTest::newRow("empty") << "" << -1;
}

void TestStateRecords::nudgeFromRawText()
{
    QFETCH(QString, raw);
    QFETCH(int, expected);
    const std::optional<Nudge> nudge = Nudge::fromRawValue(raw);
    QCOMPARE(nudge.has_value(), expected >= 0);
    if (nudge) {
        QCOMPARE(int(*nudge), expected);
        // The conversion has to work both ways, giving back the very text it was read from.
        QCOMPARE(nudge->rawValue(), raw);
    }
}

void TestStateRecords::greeting_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<bool>("reads");

    QTest::newRow("both fields") << QByteArray(R"({"name":"Ada's iPhone","version":3})") << true;
    QTest::newRow("extra keys") << QByteArray(R"({"name":"Ada's iPhone","version":3,"model":"iPad"})") << true;
    QTest::newRow("version missing") << QByteArray(R"({"name":"Ada's iPhone"})") << false;
    QTest::newRow("version as text") << QByteArray(R"({"name":"Ada's iPhone","version":"3"})") << false;
    QTest::newRow("version as fraction") << QByteArray(R"({"name":"Ada's iPhone","version":3.5})") << false;
    QTest::newRow("name null") << QByteArray(R"({"name":null,"version":3})") << false;
}

void TestStateRecords::greeting()
{
    QFETCH(QByteArray, json);
    QFETCH(bool, reads);
    const std::optional<PhoneHello> hello = read<PhoneHello>(parse(json));
    QCOMPARE(hello.has_value(), reads);
    // The rows that read all carry the same name and version, so one expected value serves them.
    // The extra parentheses keep the comma inside the braces from splitting the macro's arguments.
    if (hello)
        QCOMPARE(*hello, (PhoneHello{QStringLiteral("Ada's iPhone"), 3}));
    // Only the name is given, so version 1 comes from the record's own default.
    QCOMPARE(MacHello{QStringLiteral("Studio")}.toJson(), parse(R"({"name":"Studio","version":1})"));
}

void TestStateRecords::presetBriefFromMode()
{
    // A user's mode with the same name as the built-in one but a different id, so only its origin
    // can decide whether the name is translated.
    const Preset own{QStringLiteral("1C1B1A19-0000-4000-8000-000000000001"), QStringLiteral("Study"),
                     QStringLiteral("slider.horizontal.3"), QString(), Preset::builtIn().at(2).values};

    FakeTranslator translator;
    QVERIFY(QCoreApplication::installTranslator(&translator));
    // A failing QCOMPARE returns from the function at once, and the guard still removes the
    // translator then. Being declared after the translator, it also runs before that object is
    // destroyed.
    const auto restore = qScopeGuard([&] { QCoreApplication::removeTranslator(&translator); });

    // The id stays "study" while the name is translated, so the id can identify the mode in any
    // language.
    const PresetBrief study = PresetBrief::from(Preset::builtIn().at(2));
    QCOMPARE(study.id, QStringLiteral("study"));
    QCOMPARE(study.name, QString::fromUtf8("Étude"));
    QCOMPARE(study.blurb, Preset::builtIn().at(2).blurb); // no translation: unchanged

    // A user's mode keeps its typed name even when it matches a translated one.
    const PresetBrief mine = PresetBrief::from(own);
    // The blurb is the translation of "Your own mode.", a standard text that from() supplies for
    // this mode.
    QCOMPARE(mine, (PresetBrief{own.id, QStringLiteral("Study"), QStringLiteral("Votre mode.")}));
}

void TestStateRecords::providerLabelTexts()
{
    // Without a translator the source texts themselves are the labels.
    QCOMPARE(providerLabel(false), QStringLiteral("Claude by Anthropic"));
    QCOMPARE(providerLabel(true), QStringLiteral("OpenAI"));

    FakeTranslator translator;
    QVERIFY(QCoreApplication::installTranslator(&translator));
    const auto restore = qScopeGuard([&] { QCoreApplication::removeTranslator(&translator); });
    QCOMPARE(providerLabel(false), QString::fromUtf8("Claude d’Anthropic"));
    QCOMPARE(providerLabel(true), QStringLiteral("OpenAI"));
}

// The core application this creates is required: installTranslator() fails without one. No display
// is needed.
QTEST_GUILESS_MAIN(TestStateRecords)
#include "tst_staterecords.moc"
