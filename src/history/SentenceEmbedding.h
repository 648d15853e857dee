#pragma once

#include <QList>
#include <QString>

#include <optional>

// Turns a text into a vector of doubles so that similar texts lie close
// together (compared by cosine). Every vector of one embedding has the same
// length; a text the embedding cannot handle has none. Synchronous and
// deterministic: the same text always gives the same vector.
class SentenceEmbedding
{
public:
    virtual ~SentenceEmbedding() = default;
    virtual std::optional<QList<double>> vector(const QString &text) const = 0;
};
