/*
 * Exercises StrictJson from both sides: reading records, UUIDs, dates, enumerations and envelopes,
 * and writing them as compact JSON. Reads report into a shared Context instead of returning
 * errors, so the tests read first and ask the context afterwards. Most reading tests start from
 * one valid record, change one key and look at the path and reason of the error. Text from the
 * Writer is read back with Qt's own parser, which leaves the choice of escapes open.
 */
#include "core/StrictJson.h"

#include <QJsonDocument>
#include <QTest>
#include <QTimeZone>

#include <limits>

namespace {

// A literal that does not parse, or is not an object, gives an empty object here, so a typing slip
// in a test shows up as missing keys.
QJsonObject object(const char *json)
{
    return QJsonDocument::fromJson(QByteArray(json)).object();
}

// A small record of every field type, read the way records read themselves.
struct Sample
{
    QString name;
    bool flag = false;
    qint64 count = 0;
    ReferenceSeconds at = 0;
    QUuid id;
    // The optionals keep "not given" apart from a given but empty text or list.
    std::optional<QString> note;
    std::optional<QStringList> tags;
};

// Returns the record only if every field could be read. The error is written on failure alone, so
// callers must look at the result before using it.
std::optional<Sample> readSample(const QJsonObject &json, StrictJson::Error *error)
{
    StrictJson::Context context;
    StrictJson::Object o(json, context);
    Sample s;
    s.name = o.string(QStringLiteral("name"));
    s.flag = o.boolean(QStringLiteral("flag"));
    s.count = o.integer(QStringLiteral("count"));
    s.at = o.date(QStringLiteral("at"));
    s.id = o.uuid(QStringLiteral("id"));
    s.note = o.optionalString(QStringLiteral("note"));
    s.tags = o.optionalStringList(QStringLiteral("tags"));
    // A failed read does not stop the ones after it, so this one check decides for all seven
    // fields. A partly read record is never handed out.
    if (!context.ok()) {
        *error = *context.error();
        return std::nullopt;
    }
    return s;
}

// The optional keys note and tags are left out on purpose, which makes this record the "missing"
// case of absentOptionals as well.
constexpr const char *validSample =
    R"({"name":"n","flag":true,"count":3,"at":1.5,"id":"6F9619FF-8B86-D011-B42D-00C04FC964FF"})";

} // namespace

class TestStrictJson : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void readsEveryType()
    {
        StrictJson::Error error;
        QJsonObject json = object(validSample);
        json.insert(QStringLiteral("note"), QStringLiteral("x"));
        json.insert(QStringLiteral("tags"), QJsonArray{QStringLiteral("a"), QStringLiteral("b")});
        // A key the reader never asks for must not count as an error.
        json.insert(QStringLiteral("unknown"), QJsonArray{1, 2});
        const std::optional<Sample> s = readSample(json, &error);
        QVERIFY2(s, qPrintable(error.text()));
        QCOMPARE(s->name, QStringLiteral("n"));
        QCOMPARE(s->flag, true);
        QCOMPARE(s->count, 3);
        QCOMPARE(s->at, 1.5);
        // The JSON holds this UUID in capitals; letter case makes no difference to the value read.
        QCOMPARE(s->id, QUuid::fromString(QStringLiteral("6f9619ff-8b86-d011-b42d-00c04fc964ff")));
        QCOMPARE(s->note, QStringLiteral("x"));
        QCOMPARE(s->tags, (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
    }

    void absentOptionals_data()
    {
        QTest::addColumn<QJsonValue>("note");
        QTest::newRow("missing") << QJsonValue(QJsonValue::Undefined);
        QTest::newRow("null") << QJsonValue(QJsonValue::Null);
    }
    void absentOptionals()
    {
        QFETCH(QJsonValue, note);
        QJsonObject json = object(validSample);
        // Undefined stands for a key that is left out. The valid sample has no note, so that row
        // needs no change to the record.
        if (!note.isUndefined())
            json.insert(QStringLiteral("note"), note);
        StrictJson::Error error;
        const std::optional<Sample> s = readSample(json, &error);
        QVERIFY(s);
        QVERIFY(!s->note.has_value());
    }

    // Each row changes one key of an otherwise valid record, so the error can come from that key
    // alone. The reason column holds a fragment of the message, not the whole.
    void fatal_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QJsonValue>("value"); // undefined: remove the key
        QTest::addColumn<QString>("reason");

        QTest::newRow("missing required") << "name" << QJsonValue(QJsonValue::Undefined) << "missing required key";
        QTest::newRow("null in required") << "name" << QJsonValue(QJsonValue::Null) << "expected a string, found null";
        // Numbers are not taken as truth values, so 1 does not pass for true.
        QTest::newRow("Boolean given as 1") << "flag" << QJsonValue(1) << "expected a Boolean, found a number";
        QTest::newRow("date as a string") << "at" << QJsonValue("2001-01-01") << "expected a date in seconds";
        QTest::newRow("fraction for a whole number") << "count" << QJsonValue(1.5) << "whole number";
        // 1e30 has no fraction, but a qint64 ends near 9.2e18, so it must be refused rather than
        // cut down to fit.
        QTest::newRow("number beyond 64 bits") << "count" << QJsonValue(1e30) << "whole number";
        QTest::newRow("count as text") << "count" << QJsonValue("3") << "found a string";
        // QUuid::fromString takes braces too, so the strict reader has to check the form of the
        // text itself.
        QTest::newRow("UUID with braces")
            << "id" << QJsonValue("{6F9619FF-8B86-D011-B42D-00C04FC964FF}") << "not a UUID";
        QTest::newRow("UUID without hyphens") << "id" << QJsonValue("6F9619FF8B86D011B42D00C04FC964FF") << "not a UUID";
        QTest::newRow("UUID with a bad digit")
            << "id" << QJsonValue("6F9619FF-8B86-D011-B42D-00C04FC964FG") << "not a UUID";
        // A default QJsonValue is null. The list as a whole may be absent or null, but its
        // elements may not.
        QTest::newRow("null in an optional list's element") << "tags" << QJsonValue(QJsonArray{"a", QJsonValue()})
                                                            << "expected a string, found null";
        // Optional covers a missing key and null. A value of another type is still an error, not
        // an absent note.
        QTest::newRow("optional present with the wrong type") << "note" << QJsonValue(false) << "found a Boolean";
    }
    void fatal()
    {
        QFETCH(QString, key);
        QFETCH(QJsonValue, value);
        QFETCH(QString, reason);
        QJsonObject json = object(validSample);
        if (value.isUndefined())
            json.remove(key);
        else
            json.insert(key, value);
        StrictJson::Error error;
        QVERIFY(!readSample(json, &error));
        // An error inside a list has a path longer than its key, in the manner of items[1].n, so
        // only the start is compared.
        QVERIFY2(error.path.startsWith(key), qPrintable(error.text()));
        QVERIFY2(error.reason.contains(reason), qPrintable(error.text()));
    }

    void uuids()
    {
        const QUuid id = QUuid::fromString(QStringLiteral("6f9619ff-8b86-d011-b42d-00c04fc964ff"));
        // UUIDs are written in capitals and read in any mix of cases, as the mixed text below
        // shows.
        QCOMPARE(StrictJson::uuidText(id), QStringLiteral("6F9619FF-8B86-D011-B42D-00C04FC964FF"));
        StrictJson::Context context;
        const QUuid read = StrictJson::Value(QJsonValue("6f9619ff-8B86-d011-b42d-00c04fc964ff"), context).toUuid();
        QVERIFY(context.ok());
        QCOMPARE(read, id);
    }

    void firstErrorWinsWithItsPath()
    {
        StrictJson::Context context;
        // Three values are wrong here: the text "x", the null after it, and the number given for
        // the Boolean b. Only the first may be reported, and list positions count from 0, so its
        // path is items[1].n.
        const QJsonObject json = object(R"({"items":[{"n":1},{"n":"x"},{"n":null}],"b":3})");
        StrictJson::Object o(json, context);
        // The element reader captures nothing: an error inside it reaches the context, and gets
        // its place in the list, through the value passed in.
        const QList<qint64> items = o.list<qint64>(QStringLiteral("items"), [](const StrictJson::Value &v) {
            return v.toObject().integer(QStringLiteral("n"));
        });
        o.boolean(QStringLiteral("b"));
        QVERIFY(!context.ok());
        QCOMPARE(context.error()->path, QStringLiteral("items[1].n"));
        QCOMPARE(context.error()->text(), QStringLiteral("items[1].n: expected a whole number, found a string"));
    }

    void enumerations()
    {
        // The parser answers nullopt for a text it does not know; toEnum turns that into an error
        // that quotes the text.
        const auto parse = [](const QString &raw) -> std::optional<int> {
            if (raw == QStringLiteral("one"))
                return 1;
            return std::nullopt;
        };
        StrictJson::Context good;
        QCOMPARE(StrictJson::Value(QJsonValue("one"), good).toEnum<int>(parse), 1);
        QVERIFY(good.ok());
        // A fresh context, because an error stays in the one it was reported to.
        StrictJson::Context bad;
        StrictJson::Value(QJsonValue("One"), bad).toEnum<int>(parse);
        QVERIFY(!bad.ok());
        QCOMPARE(bad.error()->reason, QStringLiteral("\"One\" names no case"));
    }

    void parsing_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("ok");
        QTest::newRow("array") << QByteArray("[1]") << true;
        QTest::newRow("object") << QByteArray("{}") << true;
        QTest::newRow("truncated") << QByteArray("[{\"a\":") << false;
        QTest::newRow("empty") << QByteArray() << false;
        // The bytes must hold an array or an object; a lone value is refused.
        QTest::newRow("bare number") << QByteArray("5") << false;
    }
    void parsing()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, ok);
        StrictJson::Context context;
        StrictJson::parse(bytes, context);
        QCOMPARE(context.ok(), ok);
    }

    // Dates travel as seconds from the start of 2001 in UTC, with fractions for milliseconds (1500
    // ms is 1.5) and negative numbers for earlier days (-86400 is one day before).
    void dates()
    {
        const QDateTime reference(QDate(2001, 1, 1), QTime(0, 0), QTimeZone::utc());
        QCOMPARE(StrictJson::toReferenceSeconds(reference), 0.0);
        QCOMPARE(StrictJson::toReferenceSeconds(reference.addMSecs(1500)), 1.5);
        QCOMPARE(StrictJson::fromReferenceSeconds(-86400.0), reference.addDays(-1));
        // Seconds far beyond the range of QDateTime must give an invalid date, not one that
        // wrapped round to some other day.
        QVERIFY(!StrictJson::fromReferenceSeconds(1e300).isValid());
        // A fractional date survives writing and reading unchanged.
        const double at = 790000000.123456789;
        QJsonObject json;
        json.insert(QStringLiteral("at"), at);
        StrictJson::Context context;
        const QJsonObject back = QJsonDocument::fromJson(StrictJson::compact(json)).object();
        QCOMPARE(StrictJson::Object(back, context).date(QStringLiteral("at")), at);
    }

    // Only an optional without a value is left out. False, an empty list and a null UUID are
    // values and get written. QJsonObject keeps its keys sorted, so the compact text can be
    // compared as a whole.
    void optionalsLeftOut()
    {
        QJsonObject json;
        StrictJson::insertOptional(json, QStringLiteral("a"), std::optional<QString>());
        StrictJson::insertOptional(json, QStringLiteral("b"), std::optional<bool>(false));
        StrictJson::insertOptional(json, QStringLiteral("c"), std::optional<QStringList>(QStringList()));
        StrictJson::insertOptional(json, QStringLiteral("d"), std::optional<QUuid>(QUuid()));
        QCOMPARE(StrictJson::compact(json),
                 QByteArray(R"({"b":false,"c":[],"d":"00000000-0000-0000-0000-000000000000"})"));
    }

    void writerStrings_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << QString();
        QTest::newRow("quotes and backslashes") << QStringLiteral("say \"hi\" \\ \\\" /");
        // Built by a loop because the characters start at U+0000, which would end a plain literal.
        // JSON demands an escape for each one below U+0020; U+007F is added as the neighbour that
        // needs none.
        QTest::newRow("every control character") << [] {
            QString all;
            for (char16_t c = 0; c < 0x20; ++c)
                all.append(QChar(c));
            return all + QStringLiteral("\x7f");
        }();
        // Covers a character stored as a surrogate pair, the line and paragraph separators, and
        // the byte order mark, none of which may be lost or changed.
        QTest::newRow("beyond ASCII") << QStringLiteral("é ü 漢字 \U0001F600 \u2028\u2029 \uFEFF");
    }
    void writerStrings()
    {
        QFETCH(QString, text);
        QByteArray out;
        StrictJson::Writer writer(out);
        // A text followed by an object in one array, with an absent field between two present
        // ones, also tests the commas: one too many or too few makes the parser below fail.
        writer.beginArray();
        writer.string(text);
        writer.beginObject();
        writer.field(QLatin1StringView("k"), text);
        writer.optionalField(QLatin1StringView("absent"), std::optional<QString>());
        writer.field(QLatin1StringView("n"), 790000000.123456789);
        writer.field(QLatin1StringView("b"), false);
        writer.endObject();
        writer.endArray();
        QVERIFY(writer.ok());
        QJsonParseError error;
        const QJsonArray back = QJsonDocument::fromJson(out, &error).array();
        // The failure message carries the written bytes, since the parser's error alone would not
        // show what is wrong with them.
        QVERIFY2(error.error == QJsonParseError::NoError, qPrintable(error.errorString() + QString::fromUtf8(out)));
        QCOMPARE(back.at(0).toString(), text);
        const QJsonObject object = back.at(1).toObject();
        QCOMPARE(object.value("k").toString(), text);
        QCOMPARE(object.value("n").toDouble(), 790000000.123456789);
        // The absent field must leave no key behind. The order here is QJsonObject's sorted one; n
        // was written before b.
        QCOMPARE(object.keys(), (QStringList{"b", "k", "n"}));
    }

    // JSON has no form for infinity. The writer reports this through ok(), so callers must check
    // it before they use the bytes.
    void writerRefusesNumbersJsonCannotHold()
    {
        QByteArray out;
        StrictJson::Writer writer(out);
        writer.number(std::numeric_limits<double>::infinity());
        QVERIFY(!writer.ok());
    }

    // An envelope is an object with one key, the case's name, whose value is an object of the
    // case's values. A case without values still carries {}, and a single value without a label
    // goes under "_0".
    void envelopeWriting()
    {
        QCOMPARE(StrictJson::compact(StrictJson::envelope(QStringLiteral("ping"))), QByteArray(R"({"ping":{}})"));
        QCOMPARE(StrictJson::compact(StrictJson::envelopeOf(QStringLiteral("nudge"), QStringLiteral("down"))),
                 QByteArray(R"({"nudge":{"_0":"down"}})"));
        QJsonObject payload;
        payload.insert(QStringLiteral("text"), QStringLiteral("hi"));
        QCOMPARE(StrictJson::compact(StrictJson::envelope(QStringLiteral("ask"), payload)),
                 QByteArray(R"({"ask":{"text":"hi"}})"));
    }

    void envelopeReading_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("caseName"); // empty: reading fails
        QTest::addColumn<QString>("reason");

        QTest::newRow("case without values") << QByteArray(R"({"ping":{}})") << "ping" << "";
        QTest::newRow("payload keys ignored") << QByteArray(R"({"ping":{"x":1}})") << "ping" << "";
        // Only the names passed to readEnvelope are counted, so zzz does not make this a second
        // case.
        QTest::newRow("unknown key beside the case") << QByteArray(R"({"ask":{"text":"a"},"zzz":1})") << "ask" << "";
        QTest::newRow("no keys") << QByteArray("{}") << ""
                                 << "Invalid number of keys found, expected one.";
        QTest::newRow("two cases") << QByteArray(R"({"ask":{},"ping":{}})") << ""
                                   << "Invalid number of keys found, expected one.";
        // "Ping" is not a known name, so none is found and the error is the same as for an object
        // without keys.
        QTest::newRow("letter case counts") << QByteArray(R"({"Ping":{}})") << ""
                                            << "Invalid number of keys found, expected one.";
        QTest::newRow("null payload") << QByteArray(R"({"ping":null})") << "" << "expected an object, found null";
        QTest::newRow("list payload") << QByteArray(R"({"ping":[]})") << "" << "expected an object, found an array";
        QTest::newRow("not an object") << QByteArray(R"([1])") << "" << "expected an object, found an array";
    }
    void envelopeReading()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, caseName);
        QFETCH(QString, reason);
        StrictJson::Context context;
        const QJsonValue value = StrictJson::parse(json, context);
        const auto read = StrictJson::readEnvelope(StrictJson::Value(value, context),
                                                   {QStringLiteral("ask"), QStringLiteral("ping")});
        // For rows that fail, the reason must match in full. In the other rows it is left empty
        // and never looked at.
        if (caseName.isEmpty()) {
            QVERIFY(!read);
            QVERIFY(!context.ok());
            QCOMPARE(context.error()->reason, reason);
        } else {
            QVERIFY(read);
            QVERIFY(context.ok());
            QCOMPARE(read->name, caseName);
        }
    }

    void envelopeUnlabelledValue()
    {
        StrictJson::Context context;
        const QJsonValue value = StrictJson::parse(R"({"notice":{"_0":"New chat."}})", context);
        const auto read = StrictJson::readEnvelope(StrictJson::Value(value, context), {QStringLiteral("notice")});
        QVERIFY(read);
        QCOMPARE(read->payload.string(StrictJson::unlabelledKey), QStringLiteral("New chat."));
        StrictJson::Context missing;
        // Parsing and reading share one context here, so the error asked for below may come from
        // either step.
        const auto bad = StrictJson::readEnvelope(
            StrictJson::Value(StrictJson::parse(R"({"notice":{}})", missing), missing), {QStringLiteral("notice")});
        // An empty payload is no error yet: the envelope reads well, and the missing value is
        // reported only when it is asked for. The path then includes the case's name.
        QVERIFY(bad);
        // The result is dropped; the call is made for the error it leaves in the context.
        bad->payload.string(StrictJson::unlabelledKey);
        QCOMPARE(missing.error()->text(), QStringLiteral("notice._0: missing required key"));
    }
};

QTEST_GUILESS_MAIN(TestStrictJson)
#include "tst_strictjson.moc"
