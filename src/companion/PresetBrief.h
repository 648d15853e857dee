#pragma once

#include "core/StrictJson.h"

#include <QJsonObject>
#include <QString>

struct Preset;

// A mode as a companion lists it.
struct PresetBrief
{
    QString id;
    QString name;
    QString blurb;

    bool operator==(const PresetBrief &) const = default;

    // The mode's shown name and description: localized for a built-in mode,
    // "Your own mode." for a user's mode without a description.
    static PresetBrief from(const Preset &preset);

    QJsonObject toJson() const;
    static PresetBrief fromJson(const StrictJson::Value &value);
};
