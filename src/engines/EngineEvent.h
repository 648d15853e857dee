#pragma once

#include <QMetaType>
#include <QString>

// One streamed event of an answer.
struct EngineEvent
{
    enum class Kind {
        Text,      // a piece of answer text (value): append it
        Model,     // the id of the answering model (value); may come again when the service switches
        Thinking,  // the model thinks before it writes; only before the first text
        Reset,     // throw away the text so far; what follows replaces it
        Truncated, // the answer stopped at the length limit
    };

    Kind kind = Kind::Text;
    QString value; // the text or model id; empty for the other kinds

    static EngineEvent text(const QString &piece) { return {Kind::Text, piece}; }
    static EngineEvent model(const QString &id) { return {Kind::Model, id}; }
    static EngineEvent thinking() { return {Kind::Thinking, {}}; }
    static EngineEvent reset() { return {Kind::Reset, {}}; }
    static EngineEvent truncated() { return {Kind::Truncated, {}}; }

    // A short readable form for logs and test failures, e.g. text("Hi") or reset.
    QString describe() const;

    friend bool operator==(const EngineEvent &, const EngineEvent &) = default;
};

Q_DECLARE_METATYPE(EngineEvent)
