/*
 * Converts messages bound for companions between their C++ form and JSON. On the way out, encode
 * calls toJson, which pairs the held alternative with the payloadOf overload for its type, and
 * LinkServer::frameFor takes the bytes. On the way in, readCase builds the alternative from a case
 * name and its payload. The keys in a payloadOf overload and in the matching readCase branch must
 * agree, since only equal strings tie the two together.
 */
#include "companion/MacMessage.h"

#include "companion/WireJson.h"

namespace {

const QString unlabelled = StrictJson::unlabelledKey;

QJsonObject payloadOf(const MacMessage::Hello &m)
{
    return {{unlabelled, m.hello.toJson()}};
}

QJsonObject payloadOf(const MacMessage::State &m)
{
    return {{unlabelled, m.state.toJson()}};
}

QJsonObject payloadOf(const MacMessage::Cards &m)
{
    return {{unlabelled, Card::listToJson(m.cards)}};
}

QJsonObject payloadOf(const MacMessage::Card &m)
{
    return {{unlabelled, m.card.toJson()}};
}

QJsonObject payloadOf(const MacMessage::Turn &m)
{
    return {{QStringLiteral("cardID"), StrictJson::uuidText(m.cardID)}, {QStringLiteral("turn"), m.turn.toJson()}};
}

QJsonObject payloadOf(const MacMessage::Delta &m)
{
    return {{QStringLiteral("cardID"), StrictJson::uuidText(m.cardID)},
            {QStringLiteral("turnID"), StrictJson::uuidText(m.turnID)},
            {QStringLiteral("text"), m.text}};
}

QJsonObject payloadOf(const MacMessage::Removed &m)
{
    return {{QStringLiteral("cardIDs"), WireJson::uuidArray(m.cardIDs)}};
}

QJsonObject payloadOf(const MacMessage::Pong &)
{
    return {};
}

QJsonObject payloadOf(const MacMessage::Nudge &m)
{
    return {{unlabelled, m.nudge.rawValue()}};
}

QJsonObject payloadOf(const MacMessage::Notice &m)
{
    return {{unlabelled, m.text}};
}

MacMessage::Case readCase(const QString &name, const StrictJson::Object &payload)
{
    using M = MacMessage;
    if (name == M::Hello::name)
        return M::Hello{MacHello::fromJson(payload.required(unlabelled))};
    if (name == M::State::name)
        return M::State{MacState::fromJson(payload.required(unlabelled))};
    if (name == M::Cards::name)
        return M::Cards{Card::listFromJson(payload.required(unlabelled))};
    // M::Card is the message wrapper, while the bare Card is the history type; the same split
    // holds for Turn and Nudge below.
    if (name == M::Card::name)
        return M::Card{Card::fromJson(payload.required(unlabelled))};
    if (name == M::Turn::name)
        return M::Turn{payload.uuid(QStringLiteral("cardID")), Turn::fromJson(payload.required(QStringLiteral("turn")))};
    // The values fill the struct by position. cardID and turnID are both QUuid, so swapping the
    // two reads would still compile and exchange the ids.
    if (name == M::Delta::name)
        return M::Delta{payload.uuid(QStringLiteral("cardID")), payload.uuid(QStringLiteral("turnID")),
                        payload.string(QStringLiteral("text"))};
    if (name == M::Removed::name)
        return M::Removed{WireJson::uuidList(payload.required(QStringLiteral("cardIDs")))};
    if (name == M::Nudge::name)
        return M::Nudge{payload.required(unlabelled).toEnum<Nudge>()};
    if (name == M::Notice::name)
        return M::Notice{payload.string(unlabelled)};
    // A name not matched above ends here, so a case added without its own branch would compile and
    // be read as Pong.
    return M::Pong{};
}

} // namespace

QString MacMessage::caseName() const
{
    return WireJson::caseNameOf(value);
}

QJsonObject MacMessage::toJson() const
{
    // payloadOf is an overload set and cannot be passed by name alone; the generic lambda lets the
    // alternative's type pick the overload.
    return WireJson::envelopeOf(value, [](const auto &message) { return payloadOf(message); });
}

QByteArray MacMessage::encode() const
{
    // LinkServer::frameFor takes an empty result as nothing to send.
    return StrictJson::compact(toJson());
}

std::optional<MacMessage> MacMessage::fromJson(const StrictJson::Value &value)
{
    return WireJson::readMessage<MacMessage>(value, readCase);
}

std::optional<MacMessage> MacMessage::decode(const QByteArray &bytes, StrictJson::Error *error)
{
    return WireJson::decodeMessage<MacMessage>(bytes, error);
}
