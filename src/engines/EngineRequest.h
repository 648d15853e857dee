#pragma once

#include "engines/EngineMessage.h"

#include <QList>
#include <QString>

// Everything an answer engine needs for one answer, animation or filing request.
struct EngineRequest
{
    QString system;                 // the whole system prompt
    QList<EngineMessage> messages;  // oldest first; the last one is the user message to answer
    QString model;                  // a model id, e.g. "claude-sonnet-5-5"
    QString effort;                 // "low", "medium" or "high"
    bool fast = false;              // ask for the faster serving mode where the model has one
    QString kind = QStringLiteral("answer"); // "answer" or "animation"; only the hosted engine sends it

    friend bool operator==(const EngineRequest &, const EngineRequest &) = default;
};
