#pragma once

#include "core/StrictJson.h"

#include <QString>
#include <QStringView>

#include <optional>

// Where a card's text came from.
struct CardSource
{
    // How the text arrived. Stored and sent as its raw text.
    class Kind
    {
    public:
        enum Value { Selection, Hotkey, Clipboard, Phone, Typed };

        constexpr Kind(Value value = Selection)
            : m_value(value)
        {
        }
        constexpr operator Value() const { return m_value; }

        // The case whose raw text is exactly `raw` (case-sensitive), or none.
        static std::optional<Kind> fromRawValue(QStringView raw);
        QString rawValue() const;
        // Text that was not selected in an application of this computer.
        bool isPhoneOrTyped() const { return m_value == Phone || m_value == Typed; }

    private:
        Value m_value;
    };

    // The source application's display name, or a fixed name where there is none.
    QString appName;
    // The source application's id, when known.
    std::optional<QString> bundleID;
    Kind kind;

    bool operator==(const CardSource &) const = default;

    QJsonObject toJson() const;
    // The same form, written as text.
    void write(StrictJson::Writer &writer) const;
    // Reads within a document; a failure is left in the value's context.
    static CardSource fromJson(const StrictJson::Value &value);
};
