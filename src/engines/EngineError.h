#pragma once

#include <QCoreApplication>
#include <QMetaType>
#include <QString>

#include <optional>

// A failure of an answer engine, carrying the complete sentence shown to the user
// unchanged (never wrapped, prefixed or translated again).
struct EngineError
{
    Q_DECLARE_TR_FUNCTIONS(EngineError)

public:
    QString message;

    // The sentence for an error the Anthropic service reported, from its error type,
    // the HTTP status and the service's own message (each may be absent).
    static QString anthropicMessage(const std::optional<QString> &type,
                                    std::optional<qint64> status,
                                    const std::optional<QString> &serviceMessage);

    friend bool operator==(const EngineError &, const EngineError &) = default;
};

Q_DECLARE_METATYPE(EngineError)
