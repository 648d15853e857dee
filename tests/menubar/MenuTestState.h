#pragma once

#include "AppFixture.h"

#include "history/Card.h"
#include "history/Turn.h"

#include <QStringList>

// Helpers shared by the menu window's tests: a controller in a known everyday
// state (access granted, a key stored, answers here) and cards for RECENT.
namespace MenuTestState {

// Builds the controller with an Anthropic key stored and access granted.
inline AppModel &everyday(AppFixture &f, bool key = true)
{
    if (key)
        f.secrets.items.insert(QStringLiteral("anthropic-api-key"), QStringLiteral("sk-test"));
    AppModel &model = f.build();
    model.setAccessibilityGranted(true);
    return model;
}

// A card whose last turn is in `state` (none: no turns).
inline Card card(AppFixture &f, const QString &snippet, std::optional<TurnState> state,
                 const QString &app = QStringLiteral("Reader"))
{
    CardSource source;
    source.appName = app;
    Card card = Card::make(snippet, source, f.clock);
    if (state) {
        Turn turn = Turn::make(BrindMode(), false, f.clock);
        turn.state = *state;
        card.turns.append(turn);
    }
    return card;
}

inline void addCards(AppFixture &f, AppModel &model, int count, const QString &prefix = QStringLiteral("card "))
{
    for (int i = 1; i <= count; ++i)
        model.store().append(card(f, prefix + QString::number(i), TurnState::Done));
}

} // namespace MenuTestState
