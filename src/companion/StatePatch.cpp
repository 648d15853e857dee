/*
 * Writes a settings patch as one flat JSON object and reads it back. An empty optional means
 * "leave this setting as it is", which differs from a present false. Both functions spell the same
 * thirteen keys by hand, so a new field needs a line in each, under the same key and with a
 * matching type.
 */
#include "companion/StatePatch.h"

#include "companion/WireJson.h"

QJsonObject StatePatch::toJson() const
{
    QJsonObject json;
    StrictJson::insertOptional(json, QStringLiteral("capturing"), capturing);
    // Enumerations travel as their raw text, so changing a raw text also changes the wire format.
    // An empty optional writes no key.
    WireJson::insertEnumeration(json, QStringLiteral("mode"), mode);
    StrictJson::insertOptional(json, QStringLiteral("motion"), motion);
    StrictJson::insertOptional(json, QStringLiteral("translateTo"), translateTo);
    StrictJson::insertOptional(json, QStringLiteral("replyLanguage"), replyLanguage);
    WireJson::insertEnumeration(json, QStringLiteral("style"), style);
    WireJson::insertEnumeration(json, QStringLiteral("trigger"), trigger);
    StrictJson::insertOptional(json, QStringLiteral("balloon"), balloon);
    StrictJson::insertOptional(json, QStringLiteral("chatPerSelection"), chatPerSelection);
    StrictJson::insertOptional(json, QStringLiteral("newChat"), newChat);
    StrictJson::insertOptional(json, QStringLiteral("presetID"), presetID);
    StrictJson::insertOptional(json, QStringLiteral("forgetNote"), forgetNote);
    StrictJson::insertOptional(json, QStringLiteral("clearNotes"), clearNotes);
    return json;
}

// Returns a patch even when a field was bad. The failure is kept in the value's context, which
// WireJson::readMessage checks after the payload is read, dropping the whole message.
StatePatch StatePatch::fromJson(const StrictJson::Value &value)
{
    const StrictJson::Object json = value.toObject();
    StatePatch patch;
    patch.capturing = json.optionalBoolean(QStringLiteral("capturing"));
    patch.mode = json.optionalEnumeration<BrindMode>(QStringLiteral("mode"));
    patch.motion = json.optionalBoolean(QStringLiteral("motion"));
    patch.translateTo = json.optionalString(QStringLiteral("translateTo"));
    patch.replyLanguage = json.optionalString(QStringLiteral("replyLanguage"));
    patch.style = json.optionalEnumeration<AnswerStyle>(QStringLiteral("style"));
    patch.trigger = json.optionalEnumeration<SendTrigger>(QStringLiteral("trigger"));
    patch.balloon = json.optionalBoolean(QStringLiteral("balloon"));
    patch.chatPerSelection = json.optionalBoolean(QStringLiteral("chatPerSelection"));
    patch.newChat = json.optionalBoolean(QStringLiteral("newChat"));
    patch.presetID = json.optionalString(QStringLiteral("presetID"));
    patch.forgetNote = json.optionalInteger(QStringLiteral("forgetNote"));
    patch.clearNotes = json.optionalBoolean(QStringLiteral("clearNotes"));
    return patch;
}
