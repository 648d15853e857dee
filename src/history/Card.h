#pragma once

#include "core/StrictJson.h"
#include "history/AnswerStyle.h"
#include "history/BrindMode.h"
#include "history/CardSource.h"
#include "history/SendTrigger.h"
#include "history/Turn.h"
#include "history/TurnState.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <optional>

class Clock;

// One selection and everything asked about it: the unit of the history file and
// of the cards sent to a companion.
struct Card
{
    QUuid id;
    ReferenceSeconds createdAt = 0;
    // The selected, copied or typed text.
    QString snippet;
    CardSource source;
    // Oldest first; the first turn answers the snippet itself.
    QList<Turn> turns;
    // Absent until the card has been filed; an empty list is kept as such.
    std::optional<QStringList> topics;

    bool operator==(const Card &) const = default;

    // A new card with a fresh id, made now, without turns.
    static Card make(const QString &snippet, const CardSource &source, const Clock &clock);

    // At least one turn is waiting or streaming.
    bool isBusy() const;

    QJsonObject toJson() const;
    // The same form, written as text.
    void write(StrictJson::Writer &writer) const;
    // Reads within a document; a failure is left in the value's context.
    static Card fromJson(const StrictJson::Value &value);
    // Reads one card on its own; none (and the reason in `error`) when it fails.
    static std::optional<Card> fromJson(const QJsonValue &json, StrictJson::Error *error = nullptr);

    // The history file's form: a JSON array of cards.
    static QJsonArray listToJson(const QList<Card> &cards);
    static QList<Card> listFromJson(const StrictJson::Value &value);
    // Bytes of a whole history document; none (and the reason) when anything in it fails.
    static std::optional<QList<Card>> decodeList(const QByteArray &bytes, StrictJson::Error *error = nullptr);
    // Compact JSON text of the list; none when a value cannot be written (a date
    // that is not a finite number would read back as null and spoil the file).
    static std::optional<QByteArray> encodeList(const QList<Card> &cards);
};
