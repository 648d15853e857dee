/*
 * Renders an event as short text; only Text and Model print their value, and it goes in as it is,
 * line feeds included.
 */
#include "engines/EngineEvent.h"

QString EngineEvent::describe() const
{
    switch (kind) {
    case Kind::Text:
        return QStringLiteral("text(\"%1\")").arg(value);
    case Kind::Model:
        return QStringLiteral("model(%1)").arg(value);
    case Kind::Thinking:
        return QStringLiteral("thinking");
    case Kind::Reset:
        return QStringLiteral("reset");
    case Kind::Truncated:
        return QStringLiteral("truncated");
    }
    return {};
}
