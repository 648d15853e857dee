/*
 * Turns the state of a turn into its raw text and back by position, so rawTexts must keep the
 * order of the enum.
 */
#include "history/TurnState.h"

#include <array>

namespace {
constexpr std::array<QStringView, 5> rawTexts = {u"waiting", u"streaming", u"done", u"failed", u"stopped"};
}

std::optional<TurnState> TurnState::fromRawValue(QStringView raw)
{
    for (std::size_t i = 0; i < rawTexts.size(); ++i)
        if (rawTexts[i] == raw)
            return TurnState(Value(i));
    return std::nullopt;
}

QString TurnState::rawValue() const
{
    return rawTexts[std::size_t(m_value)].toString();
}
