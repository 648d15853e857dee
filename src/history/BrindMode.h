#pragma once

#include <QList>
#include <QString>
#include <QStringView>

#include <optional>

// The action an answer performs; auto lets the prompt choose. Stored and sent as its raw text.
class BrindMode
{
public:
    enum Value { Auto, Explain, Answer, Simplify, Summarize, Translate };

    constexpr BrindMode(Value value = Auto)
        : m_value(value)
    {
    }
    constexpr operator Value() const { return m_value; }

    // Every case in declaration order, for pickers.
    static QList<BrindMode> allCases();
    // The case whose raw text is exactly `raw` (case-sensitive), or none.
    static std::optional<BrindMode> fromRawValue(QStringView raw);
    QString rawValue() const;
    // Pickers identify a case by its raw text.
    QString id() const { return rawValue(); }

    // Localized display texts.
    QString title() const;
    // The label of a finished turn ("Explained", …).
    QString doneLabel() const;
    // The symbol name shown for the action wherever it has an icon.
    QString symbol() const;

private:
    Value m_value;
};
