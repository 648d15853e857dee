#pragma once

#include "companion/Greeting.h"
#include "companion/MacState.h"
#include "core/Nudge.h"
#include "core/StrictJson.h"
#include "history/Card.h"
#include "history/Turn.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QUuid>

#include <optional>
#include <type_traits>
#include <variant>

// What this computer sends to its companions, in the same one-key envelope as
// PhoneMessage. Cards and turns travel in the history file's JSON form.
class MacMessage
{
public:
    struct Hello
    {
        static constexpr QStringView name = u"hello";
        MacHello hello;
        bool operator==(const Hello &) const = default;
    };
    struct State
    {
        static constexpr QStringView name = u"state";
        MacState state;
        bool operator==(const State &) const = default;
    };
    struct Cards
    {
        static constexpr QStringView name = u"cards";
        QList<::Card> cards;
        bool operator==(const Cards &) const = default;
    };
    // One whole card, new or changed.
    struct Card
    {
        static constexpr QStringView name = u"card";
        ::Card card;
        bool operator==(const Card &) const = default;
    };
    // One whole turn of a card, new or changed.
    struct Turn
    {
        static constexpr QStringView name = u"turn";
        QUuid cardID;
        ::Turn turn;
        bool operator==(const Turn &) const = default;
    };
    // Text appended to a streaming answer.
    struct Delta
    {
        static constexpr QStringView name = u"delta";
        QUuid cardID;
        QUuid turnID;
        QString text;
        bool operator==(const Delta &) const = default;
    };
    struct Removed
    {
        static constexpr QStringView name = u"removed";
        QList<QUuid> cardIDs;
        bool operator==(const Removed &) const = default;
    };
    struct Pong
    {
        static constexpr QStringView name = u"pong";
        bool operator==(const Pong &) const = default;
    };
    struct Nudge
    {
        static constexpr QStringView name = u"nudge";
        ::Nudge nudge;
        bool operator==(const Nudge &) const = default;
    };
    // A short sentence for the companion to show.
    struct Notice
    {
        static constexpr QStringView name = u"notice";
        QString text;
        bool operator==(const Notice &) const = default;
    };

    using Case = std::variant<Hello, State, Cards, Card, Turn, Delta, Removed, Pong, Nudge, Notice>;

    template <typename C>
        requires std::is_constructible_v<Case, C>
    MacMessage(C message)
        : value(std::move(message))
    {
    }

    Case value;

    bool operator==(const MacMessage &) const = default;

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
    static std::optional<MacMessage> fromJson(const StrictJson::Value &value);
    // Reads one frame's bytes; none (and the reason in `error`) when any part fails.
    static std::optional<MacMessage> decode(const QByteArray &bytes, StrictJson::Error *error = nullptr);
};
