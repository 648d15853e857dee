/*
 * Reads JSON through small wrappers that share one failure record, and writes it either as Qt JSON
 * objects or straight into a byte buffer. The caller parses bytes, wraps the result in a Value or
 * Object bound to a Context, and makes typed reads; a read that meets the wrong type reports it to
 * the Context and returns a default, so a whole record can be read before one check at the end.
 * The wrappers hold a plain pointer to the Context, which must outlive them. The Writer shares
 * none of this: it keeps a comma flag and a success flag, and relies on the caller to open, name
 * and close things in a valid order.
 */
#include "core/StrictJson.h"

#include <QJsonDocument>
#include <QJsonParseError>
#include <QLocale>
#include <QTimeZone>

#include <cmath>
#include <limits>

namespace {

// 2001-01-01 00:00:00 UTC in milliseconds since the Unix epoch.
constexpr qint64 referenceEpochMs = 978307200000LL;

bool isHex(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'0' && u <= u'9') || (u >= u'a' && u <= u'f') || (u >= u'A' && u <= u'F');
}

// Checks the shape before QUuid sees the text, because QUuid::fromString also takes braces, which
// this format refuses.
bool isCanonicalUuidText(const QString &text)
{
    if (text.size() != 36)
        return false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const bool hyphenSlot = i == 8 || i == 13 || i == 18 || i == 23;
        if (hyphenSlot ? text.at(i) != u'-' : !isHex(text.at(i)))
            return false;
    }
    return true;
}

} // namespace

QString StrictJson::Error::text() const
{
    return path.isEmpty() ? reason : path + QStringLiteral(": ") + reason;
}

void StrictJson::Context::fail(const QString &path, const QString &reason)
{
    // Later failures are dropped because they may only follow from the default that the first one
    // returned.
    if (!m_error)
        m_error = Error{path, reason};
}

// Value

StrictJson::Value::Value(const QJsonValue &value, Context &context, QString path)
    : m_value(value)
    , m_context(&context)
    , m_parentPath(std::move(path))
{
}

// Used for members and elements: a member has a key and index -1, an element has a null key and an
// index from 0 up. path() tells the two apart by these, so exactly one of them should be set.
StrictJson::Value::Value(const QJsonValue &value, Context &context, QString parentPath, QString key, qsizetype index)
    : m_value(value)
    , m_context(&context)
    , m_parentPath(std::move(parentPath))
    , m_key(std::move(key))
    , m_index(index)
{
}

QString StrictJson::Value::path() const
{
    // The index is tested first because an element's key is null too. Element 1 of "turns" gives
    // "turns[1]"; its member "state" then has that as parent path and gives "turns[1].state".
    if (m_index >= 0)
        return m_parentPath + u'[' + QString::number(m_index) + u']';
    // Null, not empty: an empty string is a legal JSON key and still counts as a member name here.
    if (m_key.isNull())
        return m_parentPath;
    return m_parentPath.isEmpty() ? m_key : m_parentPath + u'.' + m_key;
}

StrictJson::Value StrictJson::Value::element(const QJsonValue &value, qsizetype index) const
{
    return Value(value, *m_context, path(), QString(), index);
}

void StrictJson::Value::fail(const QString &reason) const
{
    // Skips putting the path together when the Context would drop the failure anyway.
    if (m_context->ok())
        m_context->fail(path(), reason);
}

QString StrictJson::Value::typeName() const
{
    switch (m_value.type()) {
    case QJsonValue::Null:
        return QStringLiteral("null");
    case QJsonValue::Bool:
        return QStringLiteral("a Boolean");
    case QJsonValue::Double:
        return QStringLiteral("a number");
    case QJsonValue::String:
        return QStringLiteral("a string");
    case QJsonValue::Array:
        return QStringLiteral("an array");
    case QJsonValue::Object:
        return QStringLiteral("an object");
    case QJsonValue::Undefined:
        break;
    }
    // Reached for a missing key, whose value is Undefined.
    return QStringLiteral("nothing");
}

void StrictJson::Value::failType(const char *expected) const
{
    fail(QStringLiteral("expected %1, found %2").arg(QLatin1StringView(expected), typeName()));
}

QString StrictJson::Value::toString() const
{
    if (!m_value.isString()) {
        failType("a string");
        return {};
    }
    return m_value.toString();
}

bool StrictJson::Value::toBool() const
{
    if (!m_value.isBool()) {
        failType("a Boolean");
        return false;
    }
    return m_value.toBool();
}

qint64 StrictJson::Value::toInteger() const
{
    if (!m_value.isDouble()) {
        failType("a whole number");
        return 0;
    }
    // toInteger gives its default for a fraction or a value out of range; two
    // different defaults tell that apart from a stored number equal to either.
    constexpr qint64 low = std::numeric_limits<qint64>::min();
    constexpr qint64 high = std::numeric_limits<qint64>::max();
    const qint64 value = m_value.toInteger(low);
    // For 1.5 the first call gives low and the second gives high, so it fails. A stored -2^63
    // gives low both times and passes; for 5 the second call is not made.
    if (value == low && m_value.toInteger(high) == high) {
        fail(QStringLiteral("expected a whole number in the 64-bit range"));
        return 0;
    }
    return value;
}

double StrictJson::Value::toDouble() const
{
    if (!m_value.isDouble()) {
        failType("a number");
        return 0;
    }
    return m_value.toDouble();
}

ReferenceSeconds StrictJson::Value::toDate() const
{
    if (!m_value.isDouble()) {
        failType("a date in seconds");
        return 0;
    }
    return m_value.toDouble();
}

QUuid StrictJson::Value::toUuid() const
{
    const QString text = toString();
    // The Context covers the whole document, so an earlier failure elsewhere also ends here with a
    // null UUID, even if this text is well formed.
    if (!m_context->ok())
        return {};
    if (!isCanonicalUuidText(text)) {
        fail(QStringLiteral("not a UUID: \"%1\"").arg(text));
        return {};
    }
    return QUuid::fromString(text);
}

StrictJson::Object StrictJson::Value::toObject() const
{
    if (!m_value.isObject()) {
        failType("an object");
        // The empty object keeps the same Context and path, so callers can go on reading from it
        // without a check; what then fails is dropped, as the first error is already recorded.
        return Object(QJsonObject(), *m_context, path());
    }
    return Object(m_value.toObject(), *m_context, path());
}

QJsonArray StrictJson::Value::toArray() const
{
    if (!m_value.isArray()) {
        failType("an array");
        return {};
    }
    return m_value.toArray();
}

QStringList StrictJson::Value::toStringList() const
{
    // toList stops after the first element that fails, so on failure the list may be cut short and
    // end with a default.
    return toList<QString>([](const Value &element) { return element.toString(); });
}

// Object

StrictJson::Object::Object(const QJsonObject &object, Context &context, QString path)
    : m_object(object)
    , m_context(&context)
    , m_path(std::move(path))
{
}

bool StrictJson::Object::has(const QString &key) const
{
    const QJsonValue v = m_object.value(key);
    return !v.isUndefined() && !v.isNull();
}

StrictJson::Value StrictJson::Object::value(const QString &key) const
{
    // A missing key gives an Undefined value that still carries its key, so a failure reported on
    // it names the place where the key was expected.
    return Value(m_object.value(key), *m_context, m_path, key, -1);
}

StrictJson::Value StrictJson::Object::required(const QString &key) const
{
    Value v = value(key);
    // Only a missing key is caught here. A null passes through and fails in the typed read, with a
    // message that says null was found.
    if (v.json().isUndefined())
        v.fail(QStringLiteral("missing required key"));
    return v;
}

std::optional<StrictJson::Value> StrictJson::Object::optional(const QString &key) const
{
    Value v = value(key);
    if (v.isAbsent())
        return std::nullopt;
    return v;
}

QString StrictJson::Object::string(const QString &key) const
{
    // Read in place: going through a QJsonValue would copy every answer text once more.
    const auto it = m_object.constFind(key);
    if (it != m_object.constEnd() && it->isString())
        return it->toString();
    // Reached when the key is missing or holds something other than a string; this slower way
    // records which of the two it was.
    return required(key).toString();
}

StrictJson::Object StrictJson::Object::object(const QString &key) const
{
    return required(key).toObject();
}

std::optional<QString> StrictJson::Object::optionalString(const QString &key) const
{
    const auto it = m_object.constFind(key);
    if (it != m_object.constEnd() && it->isString())
        return it->toString();
    // A missing or null key ends as none. A value of another type fails in toString and comes back
    // as a present but empty string, so a filled optional proves nothing until the Context is
    // checked. The other optional readers below behave the same way with their own defaults.
    if (const std::optional<Value> v = optional(key))
        return v->toString();
    return std::nullopt;
}

std::optional<bool> StrictJson::Object::optionalBoolean(const QString &key) const
{
    if (const std::optional<Value> v = optional(key))
        return v->toBool();
    return std::nullopt;
}

std::optional<qint64> StrictJson::Object::optionalInteger(const QString &key) const
{
    if (const std::optional<Value> v = optional(key))
        return v->toInteger();
    return std::nullopt;
}

std::optional<double> StrictJson::Object::optionalNumber(const QString &key) const
{
    if (const std::optional<Value> v = optional(key))
        return v->toDouble();
    return std::nullopt;
}

std::optional<ReferenceSeconds> StrictJson::Object::optionalDate(const QString &key) const
{
    if (const std::optional<Value> v = optional(key))
        return v->toDate();
    return std::nullopt;
}

std::optional<QUuid> StrictJson::Object::optionalUuid(const QString &key) const
{
    if (const std::optional<Value> v = optional(key))
        return v->toUuid();
    return std::nullopt;
}

std::optional<QStringList> StrictJson::Object::optionalStringList(const QString &key) const
{
    if (const std::optional<Value> v = optional(key))
        return v->toStringList();
    return std::nullopt;
}

// Whole documents

QJsonValue StrictJson::parse(const QByteArray &bytes, Context &context)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError) {
        context.fail(QString(), QStringLiteral("not JSON (%1 at offset %2)")
                                    .arg(error.errorString(), QString::number(error.offset)));
        // A default QJsonValue is null, so reading it as an object fails too, but the syntax error
        // stays the one reported.
        return {};
    }
    if (document.isArray())
        return document.array();
    if (document.isObject())
        return document.object();
    // Qt reads a bare scalar at the top level as an empty document.
    context.fail(QString(), QStringLiteral("expected an object or an array"));
    return {};
}

QString StrictJson::uuidText(const QUuid &uuid)
{
    // Reading accepts either case, so text written here passes toUuid again.
    return uuid.toString(QUuid::WithoutBraces).toUpper();
}

QJsonArray StrictJson::stringArray(const QStringList &list)
{
    return QJsonArray::fromStringList(list);
}

QByteArray StrictJson::compact(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

QByteArray StrictJson::compact(const QJsonArray &array)
{
    return QJsonDocument(array).toJson(QJsonDocument::Compact);
}

ReferenceSeconds StrictJson::toReferenceSeconds(const QDateTime &time)
{
    // Half a second past 2001-01-01 00:00:01 UTC gives 1.5; earlier times come out negative.
    return double(time.toMSecsSinceEpoch() - referenceEpochMs) / 1000.0;
}

QDateTime StrictJson::fromReferenceSeconds(ReferenceSeconds seconds)
{
    // NaN has to be caught here, since every comparison with it is false and the range check below
    // would let it through.
    if (!std::isfinite(seconds))
        return {};
    // Rounds to whole milliseconds: 1.2346 s becomes 1235 ms, then 978307201235 after the epoch
    // shift. Finer parts of the stored double are lost, so converting back may not give the same
    // number. The sum stays a double until its range is checked, because casting a value too large
    // for qint64 is undefined.
    const double ms = std::round(seconds * 1000.0) + double(referenceEpochMs);
    // Beyond what QDateTime can hold: no time rather than an overflow.
    if (std::fabs(ms) > 9.0e15)
        return {};
    return QDateTime::fromMSecsSinceEpoch(qint64(ms), QTimeZone::utc());
}

QJsonObject StrictJson::envelope(const QString &caseName, const QJsonObject &payload)
{
    QJsonObject message;
    message.insert(caseName, payload);
    return message;
}

QJsonObject StrictJson::envelopeOf(const QString &caseName, const QJsonValue &value)
{
    // Gives {"caseName":{"_0":value}}, the same shape as a case with labelled values.
    QJsonObject payload;
    payload.insert(unlabelledKey, value);
    return envelope(caseName, payload);
}

std::optional<StrictJson::EnvelopeCase> StrictJson::readEnvelope(const Value &message, const QStringList &caseNames)
{
    const Object object = message.toObject();
    // Without this, a message that is not an object would go on to the key count with an empty
    // object.
    if (!message.context().ok())
        return std::nullopt;
    QString found;
    int count = 0;
    for (auto it = object.json().begin(); it != object.json().end(); ++it) {
        if (caseNames.contains(it.key())) {
            found = it.key();
            ++count;
        }
    }
    // Zero means no known case and two or more means an ambiguous one; unknown keys beside a
    // single known one do not count.
    if (count != 1) {
        message.fail(QStringLiteral("Invalid number of keys found, expected one."));
        return std::nullopt;
    }
    Object payload = object.object(found);
    if (!message.context().ok())
        return std::nullopt;
    return EnvelopeCase{found, payload};
}

// Writer

StrictJson::Writer::Writer(QByteArray &out)
    : m_out(out)
{
}

void StrictJson::Writer::separate()
{
    // The flag means that a finished value stands just before this point. For {"a":1,"b":2} it is
    // false after the brace and after each key, and true after 1, so only the key "b" gets a
    // comma.
    if (m_needComma)
        m_out.append(',');
}

void StrictJson::Writer::beginObject()
{
    separate();
    m_out.append('{');
    m_needComma = false;
}

void StrictJson::Writer::endObject()
{
    m_out.append('}');
    // A closed container is itself a finished value in its parent, whatever it held, so one flag
    // is enough and no stack of levels is kept. Nothing checks that begin and end calls match.
    m_needComma = true;
}

void StrictJson::Writer::beginArray()
{
    separate();
    m_out.append('[');
    m_needComma = false;
}

void StrictJson::Writer::endArray()
{
    m_out.append(']');
    m_needComma = true;
}

void StrictJson::Writer::key(QLatin1StringView key)
{
    separate();
    m_out.append('"');
    m_out.append(key.data(), key.size());
    m_out.append("\":", 2);
    // The value that follows must not get a comma, as its key has already written the one needed.
    m_needComma = false;
}

void StrictJson::Writer::string(const QString &value)
{
    separate();
    // Escaping works on the UTF-8 bytes: every byte that needs it is ASCII, and
    // no byte of a multi-byte sequence is.
    const QByteArray utf8 = value.toUtf8();
    m_out.append('"');
    const char *data = utf8.constData();
    // Start of the bytes not yet copied. Plain bytes are gathered into runs and appended together:
    // for a"b, the quote at 1 flushes "a", sets the start to 2 and writes the escape, and the
    // final append adds "b".
    qsizetype runStart = 0;
    for (qsizetype i = 0; i < utf8.size(); ++i) {
        const unsigned char byte = static_cast<unsigned char>(data[i]);
        if (byte >= 0x20 && byte != '"' && byte != '\\')
            continue;
        m_out.append(data + runStart, i - runStart);
        runStart = i + 1;
        switch (byte) {
        case '"':
            m_out.append("\\\"", 2);
            break;
        case '\\':
            m_out.append("\\\\", 2);
            break;
        case '\n':
            m_out.append("\\n", 2);
            break;
        case '\r':
            m_out.append("\\r", 2);
            break;
        case '\t':
            m_out.append("\\t", 2);
            break;
        case '\b':
            m_out.append("\\b", 2);
            break;
        case '\f':
            m_out.append("\\f", 2);
            break;
        default: {
            static const char hex[] = "0123456789abcdef";
            const char escaped[] = {'\\', 'u', '0', '0', hex[byte >> 4], hex[byte & 0xF]};
            m_out.append(escaped, 6);
        }
        }
    }
    m_out.append(data + runStart, utf8.size() - runStart);
    m_out.append('"');
    m_needComma = true;
}

void StrictJson::Writer::boolean(bool value)
{
    separate();
    m_out.append(value ? QByteArrayView("true") : QByteArrayView("false"));
    m_needComma = true;
}

void StrictJson::Writer::number(double value)
{
    separate();
    if (!std::isfinite(value)) {
        // The flag is never set back, so one such number spoils the writer for good. The 0 only
        // keeps the text well formed, which means the output alone does not show the failure; ok()
        // does.
        m_ok = false;
        m_out.append('0');
    } else {
        // The shortest text that reads back as the same double.
        m_out.append(QByteArray::number(value, 'g', QLocale::FloatingPointShortest));
    }
    m_needComma = true;
}

void StrictJson::Writer::uuid(const QUuid &value)
{
    separate();
    m_out.append('"');
    m_out.append(value.toByteArray(QUuid::WithoutBraces).toUpper());
    m_out.append('"');
    m_needComma = true;
}

void StrictJson::Writer::write(const QStringList &value)
{
    beginArray();
    for (const QString &item : value)
        string(item);
    endArray();
}
