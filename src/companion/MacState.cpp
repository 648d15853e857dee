/*
 * Maps the settings and status shown by a companion to a JSON object and back; MacMessage carries
 * the result as its state case. Six fields are always written and are read with the plain
 * accessors, while the rest go through optional handling in both directions. Both functions spell
 * out the keys for themselves, so a field that is added, renamed or dropped has to change in both,
 * or its value is lost on the way.
 */
#include "companion/MacState.h"

#include "companion/WireJson.h"

#include <QJsonArray>

QJsonObject MacState::toJson() const
{
    QJsonObject json{
        {QStringLiteral("capturing"), capturing},
        {QStringLiteral("mode"), mode.rawValue()},
        {QStringLiteral("motion"), motion},
        {QStringLiteral("translateTo"), translateTo},
        {QStringLiteral("replyLanguage"), replyLanguage},
        {QStringLiteral("engineLabel"), engineLabel},
    };
    // QJsonObject keeps its keys sorted, so the order of these inserts has no effect on the
    // resulting object.
    WireJson::insertEnumeration(json, QStringLiteral("style"), style);
    WireJson::insertEnumeration(json, QStringLiteral("trigger"), trigger);
    StrictJson::insertOptional(json, QStringLiteral("sendKeyLabel"), sendKeyLabel);
    StrictJson::insertOptional(json, QStringLiteral("problem"), problem);
    // The optional itself is passed, not its value, so that false and absent can stay distinct.
    StrictJson::insertOptional(json, QStringLiteral("balloon"), balloon);
    StrictJson::insertOptional(json, QStringLiteral("scrollKeysLabel"), scrollKeysLabel);
    StrictJson::insertOptional(json, QStringLiteral("chatPerSelection"), chatPerSelection);
    StrictJson::insertOptional(json, QStringLiteral("newChatKey"), newChatKey);
    // Tests presence, not content: an empty list is written as "presets": [], whereas nullopt
    // leaves the key out, and operator== tells the two apart.
    if (presets) {
        QJsonArray list;
        for (const PresetBrief &brief : *presets)
            list.append(brief.toJson());
        json.insert(QStringLiteral("presets"), list);
    }
    StrictJson::insertOptional(json, QStringLiteral("presetID"), presetID);
    StrictJson::insertOptional(json, QStringLiteral("notes"), notes);
    StrictJson::insertOptional(json, QStringLiteral("animations"), animations);
    StrictJson::insertOptional(json, QStringLiteral("provider"), provider);
    return json;
}

MacState MacState::fromJson(const StrictJson::Value &value)
{
    const StrictJson::Object json = value.toObject();
    MacState state;
    state.capturing = json.boolean(QStringLiteral("capturing"));
    state.mode = json.enumeration<BrindMode>(QStringLiteral("mode"));
    state.motion = json.boolean(QStringLiteral("motion"));
    state.translateTo = json.string(QStringLiteral("translateTo"));
    state.replyLanguage = json.string(QStringLiteral("replyLanguage"));
    state.style = json.optionalEnumeration<AnswerStyle>(QStringLiteral("style"));
    state.trigger = json.optionalEnumeration<SendTrigger>(QStringLiteral("trigger"));
    state.sendKeyLabel = json.optionalString(QStringLiteral("sendKeyLabel"));
    // Not optional, though it stands among optional fields: toJson writes it every time.
    state.engineLabel = json.string(QStringLiteral("engineLabel"));
    state.problem = json.optionalString(QStringLiteral("problem"));
    state.balloon = json.optionalBoolean(QStringLiteral("balloon"));
    state.scrollKeysLabel = json.optionalString(QStringLiteral("scrollKeysLabel"));
    state.chatPerSelection = json.optionalBoolean(QStringLiteral("chatPerSelection"));
    state.newChatKey = json.optionalString(QStringLiteral("newChatKey"));
    // Without the key the field stays nullopt; with it, the elements go through
    // PresetBrief::fromJson, the reverse of the loop in toJson.
    if (const std::optional<StrictJson::Value> presets = json.optional(QStringLiteral("presets")))
        state.presets = presets->toList<PresetBrief>([](const StrictJson::Value &v) { return PresetBrief::fromJson(v); });
    state.presetID = json.optionalString(QStringLiteral("presetID"));
    state.notes = json.optionalStringList(QStringLiteral("notes"));
    state.animations = json.optionalBoolean(QStringLiteral("animations"));
    state.provider = json.optionalString(QStringLiteral("provider"));
    return state;
}
