#pragma once

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <optional>
#include <type_traits>
#include <utility>

// A point in time as seconds since 2001-01-01 00:00:00 UTC, the form our JSON
// records store. Kept as the very double that was read or written, so a record
// read back from a file compares equal to the one that was saved.
using ReferenceSeconds = double;

// Strict reading and plain writing of our JSON records.
//
// Reading is all-or-nothing: a missing required key, a null where a value is
// required, a value of the wrong JSON type (a Boolean given as 1, a date given
// as a string), a malformed UUID or an enumeration text that names no case
// fails the whole document. Keys a record does not know are ignored; an
// optional key that is missing or null reads as absent. The first failure of a
// document is kept with the path where it happened; values read after it are
// defaults and must be thrown away by the caller (check `ok()` at the end).
//
//     StrictJson::Context context;
//     StrictJson::Object card(json, context);
//     QString snippet = card.string(QStringLiteral("snippet"));
//     std::optional<QStringList> topics = card.optionalStringList(QStringLiteral("topics"));
//     if (!context.ok()) … context.error()->text() …
class StrictJson
{
public:
    // Why reading failed: where ("turns[1].state", empty for the top level) and what.
    struct Error
    {
        QString path;
        QString reason;

        QString text() const;
        bool operator==(const Error &) const = default;
    };

    // The failure state shared by every reader of one document; the first error wins.
    class Context
    {
    public:
        bool ok() const { return !m_error.has_value(); }
        const std::optional<Error> &error() const { return m_error; }
        void fail(const QString &path, const QString &reason);

    private:
        std::optional<Error> m_error;
    };

    class Object;

    // One JSON value at a place in the document.
    class Value
    {
    public:
        Value(const QJsonValue &value, Context &context, QString path = {});

        const QJsonValue &json() const { return m_value; }
        Context &context() const { return *m_context; }
        QString path() const;
        // Missing or null.
        bool isAbsent() const { return m_value.isUndefined() || m_value.isNull(); }

        // Each reads the value as one JSON type and fails on anything else (null included).
        QString toString() const;
        bool toBool() const;
        // A whole number within the signed 64-bit range.
        qint64 toInteger() const;
        double toDouble() const;
        ReferenceSeconds toDate() const;
        // 36 characters, hexadecimal in either case, hyphens at 8, 13, 18 and 23; no braces.
        QUuid toUuid() const;
        Object toObject() const;
        QJsonArray toArray() const;
        QStringList toStringList() const;

        // An enumeration by its raw text. `parse` maps the text to std::optional<E>.
        template <typename E, typename Parse>
        E toEnum(Parse parse) const
        {
            const QString raw = toString();
            if (!context().ok())
                return E{};
            if (const std::optional<E> value = parse(raw))
                return *value;
            fail(QStringLiteral("\"%1\" names no case").arg(raw));
            return E{};
        }
        // For enumerations with a static `fromRawValue(QString) -> std::optional<E>`.
        template <typename E>
        E toEnum() const
        {
            return toEnum<E>([](const QString &raw) { return E::fromRawValue(raw); });
        }

        // A JSON array whose elements `read(const Value &) -> T` turns into values.
        template <typename T, typename Read>
        QList<T> toList(Read read) const
        {
            const QJsonArray array = toArray();
            QList<T> out;
            if (!context().ok())
                return out;
            out.reserve(array.size());
            for (qsizetype i = 0; i < array.size() && context().ok(); ++i)
                out.append(read(element(array.at(i), i)));
            return out;
        }

        // Records the failure at this value.
        void fail(const QString &reason) const;

    private:
        friend class Object;
        Value(const QJsonValue &value, Context &context, QString parentPath, QString key, qsizetype index);
        Value element(const QJsonValue &value, qsizetype index) const;
        QString typeName() const;
        void failType(const char *expected) const;

        QJsonValue m_value;
        Context *m_context;
        // The path is put together only when something fails.
        QString m_parentPath;
        QString m_key;
        qsizetype m_index = -1;
    };

    // A JSON object whose fields are read by key.
    class Object
    {
    public:
        Object(const QJsonObject &object, Context &context, QString path = {});

        const QJsonObject &json() const { return m_object; }
        Context &context() const { return *m_context; }
        const QString &path() const { return m_path; }
        bool ok() const { return m_context->ok(); }

        // Present and not null.
        bool has(const QString &key) const;
        // The value under the key, as it stands (undefined when missing).
        Value value(const QString &key) const;
        // Fails when the key is missing; a null then fails in the typed read.
        Value required(const QString &key) const;
        // None when the key is missing or null.
        std::optional<Value> optional(const QString &key) const;

        QString string(const QString &key) const;
        bool boolean(const QString &key) const { return required(key).toBool(); }
        qint64 integer(const QString &key) const { return required(key).toInteger(); }
        double number(const QString &key) const { return required(key).toDouble(); }
        ReferenceSeconds date(const QString &key) const { return required(key).toDate(); }
        QUuid uuid(const QString &key) const { return required(key).toUuid(); }
        Object object(const QString &key) const;
        QStringList stringList(const QString &key) const { return required(key).toStringList(); }
        template <typename E>
        E enumeration(const QString &key) const
        {
            return required(key).template toEnum<E>();
        }
        template <typename T, typename Read>
        QList<T> list(const QString &key, Read read) const
        {
            return required(key).template toList<T>(read);
        }

        std::optional<QString> optionalString(const QString &key) const;
        std::optional<bool> optionalBoolean(const QString &key) const;
        std::optional<qint64> optionalInteger(const QString &key) const;
        std::optional<double> optionalNumber(const QString &key) const;
        std::optional<ReferenceSeconds> optionalDate(const QString &key) const;
        std::optional<QUuid> optionalUuid(const QString &key) const;
        std::optional<QStringList> optionalStringList(const QString &key) const;
        template <typename E>
        std::optional<E> optionalEnumeration(const QString &key) const
        {
            if (const std::optional<Value> v = optional(key))
                return v->template toEnum<E>();
            return std::nullopt;
        }

    private:
        QJsonObject m_object;
        Context *m_context;
        QString m_path;
    };

    // Parses bytes as JSON; a syntax error fails the context. The top level may be any value.
    static QJsonValue parse(const QByteArray &bytes, Context &context);

    // Writing.
    // Upper-case hexadecimal, hyphenated, without braces.
    static QString uuidText(const QUuid &uuid);
    static QJsonArray stringArray(const QStringList &list);
    // Optional fields are left out when absent, never written as null.
    template <typename T>
    static void insertOptional(QJsonObject &object, const QString &key, const std::optional<T> &value)
    {
        if (!value)
            return;
        if constexpr (std::is_same_v<T, QUuid>)
            object.insert(key, uuidText(*value));
        else if constexpr (std::is_same_v<T, QStringList>)
            object.insert(key, stringArray(*value));
        else
            object.insert(key, *value);
    }
    // Compact text, no spaces or line breaks between tokens.
    static QByteArray compact(const QJsonObject &object);
    static QByteArray compact(const QJsonArray &array);

    // Writes compact JSON text straight from values, for large documents (the
    // history file) where building a QJsonDocument first would double the work.
    // Output reads back with QJsonDocument exactly as the QJsonObject form would.
    class Writer
    {
    public:
        explicit Writer(QByteArray &out);

        void beginObject();
        void endObject();
        void beginArray();
        void endArray();
        // Keys are the program's own field names: plain ASCII, nothing to escape.
        void key(QLatin1StringView key);
        void string(const QString &value);
        void boolean(bool value);
        // A number JSON cannot hold (infinite, not a number) is written as 0 and
        // fails the writer: the document must not be used.
        void number(double value);
        void uuid(const QUuid &value);

        template <typename T>
        void field(QLatin1StringView name, const T &value)
        {
            key(name);
            write(value);
        }
        // Left out when absent.
        template <typename T>
        void optionalField(QLatin1StringView name, const std::optional<T> &value)
        {
            if (value)
                field(name, *value);
        }

        bool ok() const { return m_ok; }

    private:
        void separate();
        void write(const QString &value) { string(value); }
        void write(bool value) { boolean(value); }
        void write(double value) { number(value); }
        void write(const QUuid &value) { uuid(value); }
        void write(const QStringList &value);

        QByteArray &m_out;
        bool m_needComma = false;
        bool m_ok = true;
    };

    // Dates.
    static ReferenceSeconds toReferenceSeconds(const QDateTime &time);
    static QDateTime fromReferenceSeconds(ReferenceSeconds seconds);

    // The one-key envelope of an enumeration whose cases carry values: an object
    // with one key, the case name, holding an object of the case's labelled values
    // (an unlabelled value under "_0", nothing for a case without values).
    static inline const QString unlabelledKey = QStringLiteral("_0");
    static QJsonObject envelope(const QString &caseName, const QJsonObject &payload = {});
    // A case with a single unlabelled value.
    static QJsonObject envelopeOf(const QString &caseName, const QJsonValue &value);

    struct EnvelopeCase
    {
        QString name;
        Object payload;
    };
    // Reads an envelope. Keys that name none of `caseNames` are ignored; unless
    // exactly one key names a case, reading fails with "Invalid number of keys
    // found, expected one.". The case's value must be an object (null fails).
    static std::optional<EnvelopeCase> readEnvelope(const Value &message, const QStringList &caseNames);
};
