#pragma once

#include <QString>

// One message of the conversation sent to an answer engine.
struct EngineMessage
{
    QString role; // "user" or "assistant"
    QString text;

    friend bool operator==(const EngineMessage &, const EngineMessage &) = default;
};
