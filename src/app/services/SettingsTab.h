#pragma once

#include <QString>
#include <QStringView>

#include <optional>

// The pages of the Settings window, in their order. Raw texts equal the case names.
class SettingsTab
{
public:
    enum Value { Modes, Answers, Display, Memory, Capture, Apps, General, Companion };

    constexpr SettingsTab(Value value = General)
        : m_value(value)
    {
    }
    constexpr operator Value() const { return m_value; }

    static std::optional<SettingsTab> fromRawValue(QStringView raw);
    QString rawValue() const;

private:
    Value m_value;
};
