#pragma once

#include "companion/Greeting.h"
#include "companion/StatePatch.h"
#include "core/StrictJson.h"
#include "history/BrindMode.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QUuid>

#include <optional>
#include <type_traits>
#include <variant>

// What a companion sends to this computer: one JSON object with one key, the
// case name, holding an object of the case's values ("_0" for an unlabelled
// one, empty for a case without values).
class PhoneMessage
{
public:
    struct Hello
    {
        static constexpr QStringView name = u"hello";
        PhoneHello hello;
        bool operator==(const Hello &) const = default;
    };
    struct FollowUp
    {
        static constexpr QStringView name = u"followUp";
        QUuid cardID;
        QString text;
        bool operator==(const FollowUp &) const = default;
    };
    struct Rerun
    {
        static constexpr QStringView name = u"rerun";
        QUuid cardID;
        BrindMode mode;
        bool motion = false;
        bool operator==(const Rerun &) const = default;
    };
    struct Ask
    {
        static constexpr QStringView name = u"ask";
        // As sent; the controller trims it and ignores an empty one.
        QString text;
        bool operator==(const Ask &) const = default;
    };
    struct Stop
    {
        static constexpr QStringView name = u"stop";
        QUuid cardID;
        bool operator==(const Stop &) const = default;
    };
    struct Patch
    {
        static constexpr QStringView name = u"patch";
        StatePatch patch;
        bool operator==(const Patch &) const = default;
    };
    struct Delete
    {
        static constexpr QStringView name = u"delete";
        QList<QUuid> cardIDs;
        bool operator==(const Delete &) const = default;
    };
    struct Ping
    {
        static constexpr QStringView name = u"ping";
        bool operator==(const Ping &) const = default;
    };

    using Case = std::variant<Hello, FollowUp, Rerun, Ask, Stop, Patch, Delete, Ping>;

    template <typename C>
        requires std::is_constructible_v<Case, C>
    PhoneMessage(C message)
        : value(std::move(message))
    {
    }

    Case value;

    bool operator==(const PhoneMessage &) const = default;

    template <typename C>
    const C *as() const
    {
        return std::get_if<C>(&value);
    }

    QString caseName() const;
    QJsonObject toJson() const;
    // Compact UTF-8 JSON, ids in upper case.
    QByteArray encode() const;

    // Reads within a document; none when it fails (the reason is in the context).
    static std::optional<PhoneMessage> fromJson(const StrictJson::Value &value);
    // Reads one frame's bytes; none (and the reason in `error`) when any part fails.
    static std::optional<PhoneMessage> decode(const QByteArray &bytes, StrictJson::Error *error = nullptr);
};
