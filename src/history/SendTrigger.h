#pragma once

#include <QList>
#include <QString>
#include <QStringView>

#include <optional>

// When a selection is sent: at once, after the Send button, or only on the send key.
// Stored and sent as its raw text.
class SendTrigger
{
public:
    enum Value { Immediately, Confirm, Key };

    constexpr SendTrigger(Value value = Immediately)
        : m_value(value)
    {
    }
    constexpr operator Value() const { return m_value; }

    // Every case in declaration order, for pickers.
    static QList<SendTrigger> allCases();
    // The case whose raw text is exactly `raw` (case-sensitive), or none.
    static std::optional<SendTrigger> fromRawValue(QStringView raw);
    QString rawValue() const;
    QString id() const { return rawValue(); }

    // Localized display texts.
    QString title() const;
    QString detail() const;

private:
    Value m_value;
};
