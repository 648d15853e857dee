#pragma once

#include "core/StrictJson.h"
#include "history/AnswerStyle.h"
#include "history/BrindMode.h"
#include "history/SendTrigger.h"

#include <QJsonObject>
#include <QString>

#include <optional>

// The settings a companion changes: only what it wants changed is present.
// A patch with one bad field fails to read as a whole, so none of it applies.
struct StatePatch
{
    std::optional<bool> capturing;
    std::optional<BrindMode> mode;
    // Ignored by the controller while the answer source cannot animate.
    std::optional<bool> motion;
    std::optional<QString> translateTo;
    std::optional<QString> replyLanguage;
    std::optional<AnswerStyle> style;
    std::optional<SendTrigger> trigger;
    std::optional<bool> balloon;
    std::optional<bool> chatPerSelection;
    // True starts a new chat; false does nothing.
    std::optional<bool> newChat;
    std::optional<QString> presetID;
    // Position of the standing note to remove, counted from 0.
    std::optional<qint64> forgetNote;
    // True removes every standing note; false does nothing.
    std::optional<bool> clearNotes;

    bool operator==(const StatePatch &) const = default;

    QJsonObject toJson() const;
    static StatePatch fromJson(const StrictJson::Value &value);
};
