#pragma once

#include "engines/EngineError.h"
#include "engines/EngineEvent.h"

#include <QList>

#include <optional>

// What one streamed object (or line) gives: events to pass on in order, or the error
// that ends the stream.
struct DecodedEvents
{
    QList<EngineEvent> events;
    std::optional<EngineError> error;

    friend bool operator==(const DecodedEvents &, const DecodedEvents &) = default;
};
