/*
 * Creates cards and converts them to and from JSON, singly or as the list that makes up a history
 * document. Writing has two routes, a QJsonObject tree and a direct text writer, which must
 * produce the same fields. Reading goes through one strict reader that records a failure in a
 * shared context instead of returning it, so the outermost call checks the context before it hands
 * out a result. One bad card therefore fails the whole list.
 */
#include "history/Card.h"

#include "platform/Clock.h"


#include <algorithm>

Card Card::make(const QString &snippet, const CardSource &source, const Clock &clock)
{
    Card card;
    card.id = QUuid::createUuid();
    // The time comes from the clock passed in, so a caller decides what "now" is.
    card.createdAt = StrictJson::toReferenceSeconds(clock.now());
    card.snippet = snippet;
    card.source = source;
    return card;
}

bool Card::isBusy() const
{
    // False for a card without turns.
    return std::any_of(turns.begin(), turns.end(), [](const Turn &turn) { return turn.state.isBusy(); });
}

QJsonObject Card::toJson() const
{
    // A field added here must also go into `write` and `fromJson`, or it is lost on one of the
    // routes.
    QJsonObject json;
    json.insert(QStringLiteral("id"), StrictJson::uuidText(id));
    json.insert(QStringLiteral("createdAt"), createdAt);
    json.insert(QStringLiteral("snippet"), snippet);
    json.insert(QStringLiteral("source"), source.toJson());
    QJsonArray turnArray;
    for (const Turn &turn : turns)
        turnArray.append(turn.toJson());
    json.insert(QStringLiteral("turns"), turnArray);
    // `topics` is optional because "not filed yet" and "filed with no topics" are different
    // states.
    StrictJson::insertOptional(json, QStringLiteral("topics"), topics);
    return json;
}

void Card::write(StrictJson::Writer &writer) const
{
    writer.beginObject();
    writer.field(QLatin1StringView("id"), id);
    writer.field(QLatin1StringView("createdAt"), createdAt);
    writer.field(QLatin1StringView("snippet"), snippet);
    writer.key(QLatin1StringView("source"));
    source.write(writer);
    writer.key(QLatin1StringView("turns"));
    writer.beginArray();
    for (const Turn &turn : turns)
        turn.write(writer);
    writer.endArray();
    writer.optionalField(QLatin1StringView("topics"), topics);
    writer.endObject();
}

Card Card::fromJson(const StrictJson::Value &value)
{
    // Does not stop at a failure: the remaining fields are still read, and the card returned may
    // be incomplete. Callers must look at the context before they use it.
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
    // The card is dropped on failure however much of it was read.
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
    // Cards are read only from bytes that parsed. The check below then covers both steps, so bad
    // JSON and a bad field reach the caller in the same way.
    if (context.ok())
        cards = listFromJson(StrictJson::Value(json, context));
    if (!context.ok()) {
        if (error)
            *error = *context.error();
        return std::nullopt;
    }
    return cards;
}

std::optional<QByteArray> Card::encodeList(const QList<Card> &cards)
{
    QByteArray out;
    // A starting capacity that spares repeated growth, not a limit. The 2 is for the brackets, and
    // 400 and 300 allow for the other fields: one card with a snippet of 100 and one answer of
    // 1000 reserves 2 + 500 + 1300 = 1802 bytes. Text sizes are in UTF-16 units, so non-ASCII text
    // can need more.
    qsizetype estimate = 2;
    for (const Card &card : cards) {
        estimate += card.snippet.size() + 400;
        for (const Turn &turn : card.turns)
            estimate += turn.answer.size() + 300;
    }
    out.reserve(estimate);
    StrictJson::Writer writer(out);
    writer.beginArray();
    for (const Card &card : cards)
        card.write(writer);
    writer.endArray();
    // The writer is asked once at the end, and a failure discards all the text, so a caller never
    // gets a partial document to save.
    if (!writer.ok())
        return std::nullopt;
    return out;
}
