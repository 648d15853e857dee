#include "history/Card.h"

#include "platform/Clock.h"

#include <QJsonDocument>

#include <algorithm>

Card Card::make(const QString &snippet, const CardSource &source, const Clock &clock)
{
    Card card;
    card.id = QUuid::createUuid();
    card.createdAt = StrictJson::toReferenceSeconds(clock.now());
    card.snippet = snippet;
    card.source = source;
    return card;
}

bool Card::isBusy() const
{
    return std::any_of(turns.begin(), turns.end(), [](const Turn &turn) { return turn.state.isBusy(); });
}

QJsonObject Card::toJson() const
{
    QJsonObject json;
    json.insert(QStringLiteral("id"), StrictJson::uuidText(id));
    json.insert(QStringLiteral("createdAt"), createdAt);
    json.insert(QStringLiteral("snippet"), snippet);
    json.insert(QStringLiteral("source"), source.toJson());
    QJsonArray turnArray;
    for (const Turn &turn : turns)
        turnArray.append(turn.toJson());
    json.insert(QStringLiteral("turns"), turnArray);
    StrictJson::insertOptional(json, QStringLiteral("topics"), topics);
    return json;
}

Card Card::fromJson(const StrictJson::Value &value)
{
    const StrictJson::Object json = value.toObject();
    Card card;
    card.id = json.uuid(QStringLiteral("id"));
    card.createdAt = json.date(QStringLiteral("createdAt"));
    card.snippet = json.string(QStringLiteral("snippet"));
    card.source = CardSource::fromJson(json.required(QStringLiteral("source")));
    card.turns = json.list<Turn>(QStringLiteral("turns"), [](const StrictJson::Value &v) { return Turn::fromJson(v); });
    card.topics = json.optionalStringList(QStringLiteral("topics"));
    return card;
}

std::optional<Card> Card::fromJson(const QJsonValue &json, StrictJson::Error *error)
{
    StrictJson::Context context;
    Card card = fromJson(StrictJson::Value(json, context));
    if (!context.ok()) {
        if (error)
            *error = *context.error();
        return std::nullopt;
    }
    return card;
}

QJsonArray Card::listToJson(const QList<Card> &cards)
{
    QJsonArray array;
    for (const Card &card : cards)
        array.append(card.toJson());
    return array;
}

QList<Card> Card::listFromJson(const StrictJson::Value &value)
{
    return value.toList<Card>([](const StrictJson::Value &v) { return Card::fromJson(v); });
}

std::optional<QList<Card>> Card::decodeList(const QByteArray &bytes, StrictJson::Error *error)
{
    StrictJson::Context context;
    const QJsonValue json = StrictJson::parse(bytes, context);
    QList<Card> cards;
    if (context.ok())
        cards = listFromJson(StrictJson::Value(json, context));
    if (!context.ok()) {
        if (error)
            *error = *context.error();
        return std::nullopt;
    }
    return cards;
}

QByteArray Card::encodeList(const QList<Card> &cards)
{
    return QJsonDocument(listToJson(cards)).toJson(QJsonDocument::Compact);
}
