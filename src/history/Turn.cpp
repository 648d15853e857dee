#include "history/Turn.h"

#include "platform/Clock.h"

Turn Turn::make(BrindMode mode, bool motion, const Clock &clock)
{
    Turn turn;
    turn.id = QUuid::createUuid();
    turn.mode = mode;
    turn.motion = motion;
    turn.state = TurnState::Waiting;
    turn.startedAt = StrictJson::toReferenceSeconds(clock.now());
    return turn;
}

QJsonObject Turn::toJson() const
{
    QJsonObject json;
    json.insert(QStringLiteral("id"), StrictJson::uuidText(id));
    StrictJson::insertOptional(json, QStringLiteral("question"), question);
    json.insert(QStringLiteral("mode"), mode.rawValue());
    json.insert(QStringLiteral("motion"), motion);
    StrictJson::insertOptional(json, QStringLiteral("animate"), animate);
    StrictJson::insertOptional(json, QStringLiteral("marked"), marked);
    StrictJson::insertOptional(json, QStringLiteral("markedIn"), markedIn);
    json.insert(QStringLiteral("answer"), answer);
    json.insert(QStringLiteral("state"), state.rawValue());
    StrictJson::insertOptional(json, QStringLiteral("error"), error);
    StrictJson::insertOptional(json, QStringLiteral("model"), model);
    json.insert(QStringLiteral("startedAt"), startedAt);
    StrictJson::insertOptional(json, QStringLiteral("finishedAt"), finishedAt);
    return json;
}

void Turn::write(StrictJson::Writer &writer) const
{
    writer.beginObject();
    writer.field(QLatin1StringView("id"), id);
    writer.optionalField(QLatin1StringView("question"), question);
    writer.field(QLatin1StringView("mode"), mode.rawValue());
    writer.field(QLatin1StringView("motion"), motion);
    writer.optionalField(QLatin1StringView("animate"), animate);
    writer.optionalField(QLatin1StringView("marked"), marked);
    writer.optionalField(QLatin1StringView("markedIn"), markedIn);
    writer.field(QLatin1StringView("answer"), answer);
    writer.field(QLatin1StringView("state"), state.rawValue());
    writer.optionalField(QLatin1StringView("error"), error);
    writer.optionalField(QLatin1StringView("model"), model);
    writer.field(QLatin1StringView("startedAt"), startedAt);
    writer.optionalField(QLatin1StringView("finishedAt"), finishedAt);
    writer.endObject();
}

Turn Turn::fromJson(const StrictJson::Value &value)
{
    const StrictJson::Object json = value.toObject();
    Turn turn;
    turn.id = json.uuid(QStringLiteral("id"));
    turn.question = json.optionalString(QStringLiteral("question"));
    turn.mode = json.enumeration<BrindMode>(QStringLiteral("mode"));
    turn.motion = json.boolean(QStringLiteral("motion"));
    turn.animate = json.optionalBoolean(QStringLiteral("animate"));
    turn.marked = json.optionalBoolean(QStringLiteral("marked"));
    turn.markedIn = json.optionalString(QStringLiteral("markedIn"));
    turn.answer = json.string(QStringLiteral("answer"));
    turn.state = json.enumeration<TurnState>(QStringLiteral("state"));
    turn.error = json.optionalString(QStringLiteral("error"));
    turn.model = json.optionalString(QStringLiteral("model"));
    turn.startedAt = json.date(QStringLiteral("startedAt"));
    turn.finishedAt = json.optionalDate(QStringLiteral("finishedAt"));
    return turn;
}
