#pragma once

#include <QString>
#include <QStringView>

#include <optional>

// A scroll or step request sent to the companions from the arrow keys.
// Carried as its bare raw text.
class Nudge
{
public:
    enum Value { Down, Up, Top, Bottom, Next, Previous };

    constexpr Nudge(Value value = Down)
        : m_value(value)
    {
    }
    constexpr operator Value() const { return m_value; }
    friend constexpr bool operator==(Nudge, Nudge) = default;

    // The case whose raw text is exactly `raw` (letter case counts), or none.
    static std::optional<Nudge> fromRawValue(QStringView raw);
    QString rawValue() const;

private:
    Value m_value;
};
