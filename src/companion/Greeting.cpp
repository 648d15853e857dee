#include "companion/Greeting.h"

QJsonObject Greeting::toJson() const
{
    return QJsonObject{{QStringLiteral("name"), name}, {QStringLiteral("version"), version}};
}

Greeting Greeting::fromJson(const StrictJson::Value &value)
{
    const StrictJson::Object json = value.toObject();
    Greeting greeting;
    greeting.name = json.string(QStringLiteral("name"));
    greeting.version = json.integer(QStringLiteral("version"));
    return greeting;
}
