#pragma once

#include "core/StrictJson.h"
#include "history/BrindMode.h"
#include "history/TurnState.h"

#include <QString>
#include <QUuid>

#include <optional>

class Clock;

// One question and its answer.
struct Turn
{
    QUuid id;
    // The follow-up question, or a selection added to a running chat; absent when
    // the turn answers the card's own snippet.
    std::optional<QString> question;
    BrindMode mode;
    // Whether the answer may ask for an animation.
    bool motion = false;
    // Present and true when the turn asks to see the same idea as an animation.
    std::optional<bool> animate;
    // Present and true when `question` was selected in another application.
    std::optional<bool> marked;
    // The application in which that selection was made.
    std::optional<QString> markedIn;
    // The answer so far, markers removed; empty while waiting.
    QString answer;
    TurnState state;
    // A sentence shown under the answer: a failure or a notice.
    std::optional<QString> error;
    // The model that answered, as the engine reported it.
    std::optional<QString> model;
    ReferenceSeconds startedAt = 0;
    std::optional<ReferenceSeconds> finishedAt;

    bool operator==(const Turn &) const = default;

    // A new waiting turn with a fresh id, started now.
    static Turn make(BrindMode mode, bool motion, const Clock &clock);

    QJsonObject toJson() const;
    // The same form, written as text.
    void write(StrictJson::Writer &writer) const;
    // Reads within a document; a failure is left in the value's context.
    static Turn fromJson(const StrictJson::Value &value);
};
