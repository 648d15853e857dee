#pragma once

#include "engines/DecodedEvents.h"

#include <QCoreApplication>
#include <QJsonObject>

// Turns one decoded Anthropic stream event object into engine events. `sawText` belongs
// to the caller's stream: it starts false, becomes true with the first non-empty text
// and goes back to false when the service falls back to another model; it decides
// whether a thinking block is still worth announcing. Malformed or unknown objects give
// nothing; only a refusal and an error event give an error.
DecodedEvents anthropicStreamEvents(const QJsonObject &object, bool &sawText);

// The sentence a refusal ends the answer with.
QString anthropicRefusalText();
