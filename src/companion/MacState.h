#pragma once

#include "companion/PresetBrief.h"
#include "core/StrictJson.h"
#include "history/AnswerStyle.h"
#include "history/BrindMode.h"
#include "history/SendTrigger.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The settings and status a companion shows, sent after every change of one
// of them. Optional fields are left out of the JSON when absent.
struct MacState
{
    bool capturing = false;
    BrindMode mode;
    // Animations are on and the chosen answer source can make them.
    bool motion = false;
    QString translateTo;
    QString replyLanguage;
    std::optional<AnswerStyle> style;
    // The trigger in force ("confirm" reads as "key" while answers do not show here).
    std::optional<SendTrigger> trigger;
    std::optional<QString> sendKeyLabel;
    // The answer source and the model's name in one line.
    QString engineLabel;
    // Why answers cannot be made now; absent when nothing stands in the way.
    std::optional<QString> problem;
    // Answers appear on this computer.
    std::optional<bool> balloon;
    // Absent while scrolling by keys is off.
    std::optional<QString> scrollKeysLabel;
    std::optional<bool> chatPerSelection;
    // Absent while every selection starts its own chat.
    std::optional<QString> newChatKey;
    std::optional<QList<PresetBrief>> presets;
    // The mode whose values equal the current settings; absent when none does.
    std::optional<QString> presetID;
    std::optional<QStringList> notes;
    std::optional<bool> animations;
    // "openai" or "anthropic".
    std::optional<QString> provider;

    bool operator==(const MacState &) const = default;

    QJsonObject toJson() const;
    static MacState fromJson(const StrictJson::Value &value);
};
