/*
 * Maps a nudge to its raw text and back by array position, so rawTexts must keep the order of
 * Nudge::Value: index 2 is both Top and "top".
 */
#include "core/Nudge.h"

#include <array>

namespace {

constexpr std::array<QStringView, 6> rawTexts = {u"down", u"up", u"top", u"bottom", u"next", u"previous"};

} // namespace

std::optional<Nudge> Nudge::fromRawValue(QStringView raw)
{
    for (std::size_t i = 0; i < rawTexts.size(); ++i) {
        if (rawTexts[i] == raw)
            return Nudge(Value(i));
    }
    return std::nullopt;
}

QString Nudge::rawValue() const
{
    return rawTexts[std::size_t(m_value)].toString();
}
