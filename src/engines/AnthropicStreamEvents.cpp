/*
 * Maps each stream object to engine events by its "type", through one helper per kind of object.
 * The helpers read fields with textOf() and objectOf(), which treat a missing field and one of the
 * wrong JSON type alike, so odd input yields an empty result instead of an error. The only state
 * is the caller's sawText, which blockDelta() sets and blockStart() reads and clears.
 */
#include "engines/AnthropicStreamEvents.h"

#include <QJsonValue>

namespace {

// Looked up by reference into the parsed document: a stream decodes tens of thousands
// of these objects, and a copied value per key would cost as much as the rest.
std::optional<QString> textOf(const QJsonObject &object, QLatin1StringView key)
{
    const auto found = object.constFind(key);
    if (found == object.constEnd() || !found->isString())
        return std::nullopt;
    return found->toString();
}

std::optional<QJsonObject> objectOf(const QJsonObject &object, QLatin1StringView key)
{
    const auto found = object.constFind(key);
    if (found == object.constEnd() || !found->isObject())
        return std::nullopt;
    return found->toObject();
}

// An absent type is an empty optional, which equals none of the names and so gives nothing.
// Thinking is announced only while no text has arrived: after a delta "Hi" it is dropped, and
// after a fallback it is announced again.
DecodedEvents blockStart(const QJsonObject &object, bool &sawText)
{
    const auto block = objectOf(object, QLatin1StringView("content_block"));
    if (!block)
        return {};
    const auto type = textOf(*block, QLatin1StringView("type"));
    if (type == QLatin1StringView("thinking"))
        return sawText ? DecodedEvents{} : DecodedEvents{{EngineEvent::thinking()}, {}};
    if (type == QLatin1StringView("fallback")) {
        sawText = false;
        // The reset goes first and the new model's name after it. A fallback without a readable
        // "to.model" still resets.
        DecodedEvents result{{EngineEvent::reset()}, {}};
        if (const auto to = objectOf(*block, QLatin1StringView("to")))
            if (const auto model = textOf(*to, QLatin1StringView("model")))
                result.events.append(EngineEvent::model(*model));
        return result;
    }
    return {};
}

DecodedEvents blockDelta(const QJsonObject &object, bool &sawText)
{
    const auto delta = objectOf(object, QLatin1StringView("delta"));
    if (!delta || textOf(*delta, QLatin1StringView("type")) != QLatin1StringView("text_delta"))
        return {};
    const auto text = textOf(*delta, QLatin1StringView("text"));
    // An empty delta must not set sawText, or a thinking block after it would go unannounced.
    if (!text || text->isEmpty())
        return {};
    sawText = true;
    return {{EngineEvent::text(*text)}, {}};
}

// Only two stop reasons matter here: "refusal" ends the stream with an error, while "max_tokens"
// marks the answer as truncated and lets the stream go on. Others, such as "end_turn", give
// nothing.
DecodedEvents messageDelta(const QJsonObject &object)
{
    const auto delta = objectOf(object, QLatin1StringView("delta"));
    if (!delta)
        return {};
    const auto reason = textOf(*delta, QLatin1StringView("stop_reason"));
    if (reason == QLatin1StringView("refusal"))
        return {{}, EngineError{anthropicRefusalText()}};
    if (reason == QLatin1StringView("max_tokens"))
        return {{EngineEvent::truncated()}, {}};
    return {};
}

// Gives an error even when the "error" object or its fields are missing, so such an event still
// ends the stream. The status is empty because this error comes as an event inside the stream, not
// as an HTTP status.
DecodedEvents errorEvent(const QJsonObject &object)
{
    std::optional<QString> type;
    std::optional<QString> message;
    if (const auto error = objectOf(object, QLatin1StringView("error"))) {
        type = textOf(*error, QLatin1StringView("type"));
        message = textOf(*error, QLatin1StringView("message"));
    }
    return {{}, EngineError{EngineError::anthropicMessage(type, std::nullopt, message)}};
}

} // namespace

QString anthropicRefusalText()
{
    return QCoreApplication::translate("EngineError", "Claude declined this one.");
}

DecodedEvents anthropicStreamEvents(const QJsonObject &object, bool &sawText)
{
    const auto type = textOf(object, QLatin1StringView("type"));
    if (!type)
        return {};
    if (*type == QLatin1StringView("content_block_delta"))
        return blockDelta(object, sawText);
    if (*type == QLatin1StringView("message_start")) {
        const auto message = objectOf(object, QLatin1StringView("message"));
        const auto model = message ? textOf(*message, QLatin1StringView("model")) : std::nullopt;
        return model ? DecodedEvents{{EngineEvent::model(*model)}, {}} : DecodedEvents{};
    }
    if (*type == QLatin1StringView("content_block_start"))
        return blockStart(object, sawText);
    if (*type == QLatin1StringView("message_delta"))
        return messageDelta(object);
    if (*type == QLatin1StringView("error"))
        return errorEvent(object);
    // Other types, "message_stop" among them, produce no event.
    return {};
}
