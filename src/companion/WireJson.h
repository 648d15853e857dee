#pragma once

#include "core/StrictJson.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QStringList>
#include <QUuid>

#include <optional>
#include <variant>

// Small helpers shared by the companion records and messages.
namespace WireJson {

// An enumeration under its raw text, left out when absent.
template <typename E>
void insertEnumeration(QJsonObject &object, const QString &key, const std::optional<E> &value)
{
    if (value)
        object.insert(key, value->rawValue());
}

inline QJsonArray uuidArray(const QList<QUuid> &ids)
{
    QJsonArray array;
    for (const QUuid &id : ids)
        array.append(StrictJson::uuidText(id));
    return array;
}

inline QList<QUuid> uuidList(const StrictJson::Value &value)
{
    return value.toList<QUuid>([](const StrictJson::Value &element) { return element.toUuid(); });
}

// The case keys of a message family, in declaration order, from each case's `name`.
template <typename Variant>
struct CaseNames;

template <typename... Cases>
struct CaseNames<std::variant<Cases...>>
{
    static QStringList list() { return {Cases::name.toString()...}; }
};

template <typename Case>
QString caseNameOf(const Case &value)
{
    return std::visit([](const auto &message) { return message.name.toString(); }, value);
}

// The one-key envelope of a message; `payloadOf` gives each case's values.
template <typename Case, typename PayloadOf>
QJsonObject envelopeOf(const Case &value, PayloadOf payloadOf)
{
    return std::visit(
        [&](const auto &message) { return StrictJson::envelope(message.name.toString(), payloadOf(message)); },
        value);
}

// Reads the envelope, then the named case's payload with `readCase(name, payload)`.
template <typename Message, typename ReadCase>
std::optional<Message> readMessage(const StrictJson::Value &value, ReadCase readCase)
{
    static const QStringList names = CaseNames<typename Message::Case>::list();
    const std::optional<StrictJson::EnvelopeCase> envelope = StrictJson::readEnvelope(value, names);
    if (!envelope)
        return std::nullopt;
    Message message = readCase(envelope->name, envelope->payload);
    if (!value.context().ok())
        return std::nullopt;
    return message;
}

// Reads one whole message from bytes; none (and the reason) when any part fails.
template <typename Message>
std::optional<Message> decodeMessage(const QByteArray &bytes, StrictJson::Error *error)
{
    StrictJson::Context context;
    const QJsonValue json = StrictJson::parse(bytes, context);
    std::optional<Message> message;
    if (context.ok())
        message = Message::fromJson(StrictJson::Value(json, context));
    if (!context.ok()) {
        if (error)
            *error = *context.error();
        return std::nullopt;
    }
    return message;
}

} // namespace WireJson
