#pragma once

#include "history/SentenceEmbedding.h"

// An embedding of wording, not of meaning: texts are close when they share
// words, word pairs and fragments of words (character trigrams), so a
// rephrasing in other words is not recognised. Features are hashed into a
// fixed number of signed buckets and the vector is L2-normalised. No model,
// no data files; a few microseconds for a selection of a few hundred characters.
class LexicalEmbedding final : public SentenceEmbedding
{
public:
    static constexpr int dimensions = 512;

    // None for a text without letters or digits.
    std::optional<QList<double>> vector(const QString &text) const override;
};
