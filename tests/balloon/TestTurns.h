#pragma once

// Turns for the balloon's tests, made in one line.
#include "history/Turn.h"

#include <optional>

inline Turn makeTurn(TurnState state, const QString &answer = {}, std::optional<QString> question = std::nullopt,
                     BrindMode mode = BrindMode::Explain)
{
    Turn t;
    t.id = QUuid::createUuid();
    t.state = state;
    t.answer = answer;
    t.question = std::move(question);
    t.mode = mode;
    return t;
}
