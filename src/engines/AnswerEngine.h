#pragma once

#include "engines/EngineRequest.h"
#include "engines/EngineStream.h"

#include <memory>

// The contract of an answer engine: turn a request into a stream of events that
// ends normally, with an EngineError, with a transport error or by cancellation.
class AnswerEngine
{
public:
    virtual ~AnswerEngine() = default;

    // Starts the work and returns at once. The caller owns the stream; destroying or
    // cancelling it cancels the request.
    virtual std::unique_ptr<EngineStream> stream(const EngineRequest &request) = 0;
};
