#pragma once

#include <QList>
#include <QString>
#include <QStringView>

#include <optional>

// The layout and register of an answer. Stored and sent as its raw text.
class AnswerStyle
{
public:
    enum Value { Standard, Brief, Plain, Steps, Expert, Tutor, Adhd, Dyslexia };

    constexpr AnswerStyle(Value value = Standard)
        : m_value(value)
    {
    }
    constexpr operator Value() const { return m_value; }

    // Every case in declaration order, for pickers.
    static QList<AnswerStyle> allCases();
    // The case whose raw text is exactly `raw` (case-sensitive), or none.
    static std::optional<AnswerStyle> fromRawValue(QStringView raw);
    QString rawValue() const;
    QString id() const { return rawValue(); }

    // Localized display texts: the name and the one-sentence description.
    QString title() const;
    QString detail() const;

private:
    Value m_value;
};
