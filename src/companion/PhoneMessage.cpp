/*
 * Converts messages from companions between their C++ form and JSON: payloadOf writes the payload
 * for each type, and readCase rebuilds the type from a case name and payload. LinkServer::receive
 * depends on the reading half: it decodes each frame, uses a hello to record the peer's name and
 * passes the other cases to onMessage. A key written in a payloadOf overload has to match the one
 * read in its readCase branch.
 */
#include "companion/PhoneMessage.h"

#include "companion/WireJson.h"

namespace {

const QString unlabelled = StrictJson::unlabelledKey;

QJsonObject payloadOf(const PhoneMessage::Hello &m)
{
    return {{unlabelled, m.hello.toJson()}};
}

QJsonObject payloadOf(const PhoneMessage::FollowUp &m)
{
    return {{QStringLiteral("cardID"), StrictJson::uuidText(m.cardID)}, {QStringLiteral("text"), m.text}};
}

QJsonObject payloadOf(const PhoneMessage::Rerun &m)
{
    return {{QStringLiteral("cardID"), StrictJson::uuidText(m.cardID)},
            {QStringLiteral("mode"), m.mode.rawValue()},
            {QStringLiteral("motion"), m.motion}};
}

QJsonObject payloadOf(const PhoneMessage::Ask &m)
{
    return {{QStringLiteral("text"), m.text}};
}

QJsonObject payloadOf(const PhoneMessage::Stop &m)
{
    return {{QStringLiteral("cardID"), StrictJson::uuidText(m.cardID)}};
}

QJsonObject payloadOf(const PhoneMessage::Patch &m)
{
    return {{unlabelled, m.patch.toJson()}};
}

QJsonObject payloadOf(const PhoneMessage::Delete &m)
{
    return {{QStringLiteral("cardIDs"), WireJson::uuidArray(m.cardIDs)}};
}

QJsonObject payloadOf(const PhoneMessage::Ping &)
{
    // The case name alone carries the meaning. LinkServer hands a ping to onMessage like other
    // cases, so any reply is up to that callback.
    return {};
}

PhoneMessage::Case readCase(const QString &name, const StrictJson::Object &payload)
{
    using M = PhoneMessage;
    if (name == M::Hello::name)
        return M::Hello{PhoneHello::fromJson(payload.required(unlabelled))};
    if (name == M::FollowUp::name)
        return M::FollowUp{payload.uuid(QStringLiteral("cardID")), payload.string(QStringLiteral("text"))};
    // The values fill the struct by position, so the order of these reads must follow the order of
    // its members.
    if (name == M::Rerun::name)
        return M::Rerun{payload.uuid(QStringLiteral("cardID")), payload.enumeration<BrindMode>(QStringLiteral("mode")),
                        payload.boolean(QStringLiteral("motion"))};
    if (name == M::Ask::name)
        return M::Ask{payload.string(QStringLiteral("text"))};
    if (name == M::Stop::name)
        return M::Stop{payload.uuid(QStringLiteral("cardID"))};
    if (name == M::Patch::name)
        return M::Patch{StatePatch::fromJson(payload.required(unlabelled))};
    if (name == M::Delete::name)
        return M::Delete{WireJson::uuidList(payload.required(QStringLiteral("cardIDs")))};
    // Ping has no test of its own: a name that passes the tests above becomes a Ping, so a new
    // case needs its branch before this line.
    return M::Ping{};
}

} // namespace

QString PhoneMessage::caseName() const
{
    return WireJson::caseNameOf(value);
}

QJsonObject PhoneMessage::toJson() const
{
    return WireJson::envelopeOf(value, [](const auto &message) { return payloadOf(message); });
}

QByteArray PhoneMessage::encode() const
{
    return StrictJson::compact(toJson());
}

std::optional<PhoneMessage> PhoneMessage::fromJson(const StrictJson::Value &value)
{
    return WireJson::readMessage<PhoneMessage>(value, readCase);
}

std::optional<PhoneMessage> PhoneMessage::decode(const QByteArray &bytes, StrictJson::Error *error)
{
    // LinkServer::receive leaves the error argument out and checks only whether a message came
    // back.
    return WireJson::decodeMessage<PhoneMessage>(bytes, error);
}
