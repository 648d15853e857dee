#pragma once

#include <QString>
#include <QStringView>

#include <optional>

// Where a turn stands. Stored and sent as its raw text.
class TurnState
{
public:
    enum Value { Waiting, Streaming, Done, Failed, Stopped };

    constexpr TurnState(Value value = Waiting)
        : m_value(value)
    {
    }
    constexpr operator Value() const { return m_value; }

    // The case whose raw text is exactly `raw` (case-sensitive), or none.
    static std::optional<TurnState> fromRawValue(QStringView raw);
    QString rawValue() const;

    // Asked and not yet ended: waiting or streaming.
    bool isBusy() const { return m_value == Waiting || m_value == Streaming; }

private:
    Value m_value;
};
