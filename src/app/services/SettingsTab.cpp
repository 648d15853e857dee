#include "app/services/SettingsTab.h"

#include <array>

namespace {

constexpr std::array<QStringView, 8> rawTexts = {
    u"modes", u"answers", u"display", u"memory", u"capture", u"apps", u"general", u"companion",
};

} // namespace

std::optional<SettingsTab> SettingsTab::fromRawValue(QStringView raw)
{
    for (std::size_t i = 0; i < rawTexts.size(); ++i)
        if (rawTexts[i] == raw)
            return SettingsTab(Value(i));
    return std::nullopt;
}

QString SettingsTab::rawValue() const
{
    return rawTexts[std::size_t(m_value)].toString();
}
