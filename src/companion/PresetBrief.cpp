/*
 * Copies a preset's id and shown texts into a plain record and maps it to and from a three-key
 * JSON object. Reading returns a record even on failure, so callers must check the value's
 * context.
 */
#include "companion/PresetBrief.h"

#include "menubar/Preset.h"

PresetBrief PresetBrief::from(const Preset &preset)
{
    return PresetBrief{preset.id, preset.displayName(), preset.displayBlurb()};
}

QJsonObject PresetBrief::toJson() const
{
    return QJsonObject{{QStringLiteral("id"), id}, {QStringLiteral("name"), name}, {QStringLiteral("blurb"), blurb}};
}

PresetBrief PresetBrief::fromJson(const StrictJson::Value &value)
{
    const StrictJson::Object json = value.toObject();
    PresetBrief brief;
    brief.id = json.string(QStringLiteral("id"));
    brief.name = json.string(QStringLiteral("name"));
    brief.blurb = json.string(QStringLiteral("blurb"));
    return brief;
}
