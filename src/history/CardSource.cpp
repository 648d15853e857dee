/*
 * Converts a card's source to and from JSON, with the kind written as a fixed text. The object
 * form and the streamed form use the same three keys, so fromJson can read either one.
 */
#include "history/CardSource.h"

#include <array>

namespace {
// Indexed by Kind::Value, so the order must match the enum: Phone is 3 and gives "phone". The
// position is cast straight back to a Value on reading.
constexpr std::array<QStringView, 5> kindTexts = {u"selection", u"hotkey", u"clipboard", u"phone", u"typed"};
}

std::optional<CardSource::Kind> CardSource::Kind::fromRawValue(QStringView raw)
{
    for (std::size_t i = 0; i < kindTexts.size(); ++i)
        if (kindTexts[i] == raw)
            return Kind(Value(i));
    // Falling back to Selection here would hide an unknown text from the caller.
    return std::nullopt;
}

QString CardSource::Kind::rawValue() const
{
    return kindTexts[std::size_t(m_value)].toString();
}

QJsonObject CardSource::toJson() const
{
    QJsonObject json;
    json.insert(QStringLiteral("appName"), appName);
    StrictJson::insertOptional(json, QStringLiteral("bundleID"), bundleID);
    json.insert(QStringLiteral("kind"), kind.rawValue());
    return json;
}

void CardSource::write(StrictJson::Writer &writer) const
{
    writer.beginObject();
    writer.field(QLatin1StringView("appName"), appName);
    writer.optionalField(QLatin1StringView("bundleID"), bundleID);
    writer.field(QLatin1StringView("kind"), kind.rawValue());
    writer.endObject();
}

CardSource CardSource::fromJson(const StrictJson::Value &value)
{
    const StrictJson::Object json = value.toObject();
    CardSource source;
    source.appName = json.string(QStringLiteral("appName"));
    source.bundleID = json.optionalString(QStringLiteral("bundleID"));
    source.kind = json.enumeration<Kind>(QStringLiteral("kind"));
    return source;
}
