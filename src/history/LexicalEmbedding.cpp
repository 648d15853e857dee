#include "history/LexicalEmbedding.h"

#include "platform/TextUnits.h"

#include <QChar>

#include <algorithm>
#include <cmath>

namespace {

// Relative weights of the three kinds of feature. A word counts fully; a word
// pair much less (a rephrasing rarely keeps pairs); the trigrams of one word
// share about one word's weight, so long words do not outweigh short ones.
constexpr double wordWeight = 1.0;
constexpr double pairWeight = 0.3;
constexpr double trigramWeight = 0.8;

// FNV-1a over UTF-16 units, seeded by the kind of feature so that a word and
// a trigram with the same letters land in different buckets.
constexpr quint64 fnvPrime = 1099511628211ULL;

quint64 seed(quint64 kind)
{
    return (14695981039346656037ULL ^ kind) * fnvPrime;
}

quint64 feed(quint64 hash, QStringView units)
{
    for (QChar c : units) {
        hash ^= c.unicode();
        hash *= fnvPrime;
    }
    return hash;
}

void add(QList<double> &vector, quint64 hash, double weight)
{
    // Mix the high bits down before picking a bucket; the top bit gives the sign.
    hash ^= hash >> 29;
    hash *= 0xBF58476D1CE4E5B9ULL;
    hash ^= hash >> 32;
    const qsizetype bucket = qsizetype(hash % LexicalEmbedding::dimensions);
    vector[bucket] += (hash >> 63) ? -weight : weight;
}

// Short words are mostly grammar ("of", "the", "de", "la"); they count for less.
double lengthFactor(QStringView word)
{
    switch (word.size()) {
    case 1:
    case 2:
        return 0.25;
    case 3:
        return 0.5;
    default:
        return 1.0;
    }
}

// A mark belongs to the letter before it.
bool isWordScalar(char32_t scalar, bool inWord)
{
    return TextUnits::isLetterOrNumberScalar(scalar) || (inWord && TextUnits::isMarkScalar(scalar));
}

} // namespace

std::optional<QList<double>> LexicalEmbedding::vector(const QString &text) const
{
    const QString lower = text.toLower();
    QList<double> vector(dimensions, 0.0);

    // Words as ranges of UTF-16 units of `lower`.
    QList<std::pair<qsizetype, qsizetype>> words;
    qsizetype start = -1;
    for (qsizetype i = 0; i < lower.size();) {
        char32_t scalar = lower.at(i).unicode();
        qsizetype length = 1;
        if (QChar::isHighSurrogate(scalar) && i + 1 < lower.size() && lower.at(i + 1).isLowSurrogate()) {
            scalar = QChar::surrogateToUcs4(lower.at(i), lower.at(i + 1));
            length = 2;
        }
        const bool inWord = isWordScalar(scalar, start >= 0);
        if (inWord && start < 0)
            start = i;
        if (!inWord && start >= 0) {
            words.append({start, i - start});
            start = -1;
        }
        i += length;
    }
    if (start >= 0)
        words.append({start, lower.size() - start});
    if (words.isEmpty())
        return std::nullopt;

    const QStringView view(lower);
    QList<QStringView> sequence;
    sequence.reserve(words.size());
    for (const auto &[from, length] : words)
        sequence.append(view.mid(from, length));

    // Word pairs in reading order.
    const QString boundary = QStringLiteral(" ");
    for (qsizetype w = 0; w + 1 < sequence.size(); ++w)
        add(vector, feed(feed(feed(seed(2), sequence[w]), boundary), sequence[w + 1]), pairWeight);

    // Each distinct word once, damped by how often it repeats, so a text full of
    // "the" does not look like every other text full of "the". Sorted, so the
    // sums run in one order and the vector is the same on every run.
    QList<QStringView> distinct = sequence;
    std::sort(distinct.begin(), distinct.end());
    for (qsizetype w = 0; w < distinct.size();) {
        const QStringView word = distinct[w];
        qsizetype repeats = 1;
        while (w + repeats < distinct.size() && distinct[w + repeats] == word)
            ++repeats;
        w += repeats;
        const double weight = (1.0 + std::log(double(repeats))) * lengthFactor(word);
        add(vector, feed(seed(1), word), wordWeight * weight);
        // Trigrams of the word between boundary marks ("^ab", "abc", …, "yz$").
        // Counted in UTF-16 units: a rare split surrogate only makes a rarer feature.
        const qsizetype n = word.size() + 2;
        const qsizetype trigrams = n - 2;
        const double share = trigramWeight * weight / double(trigrams);
        for (qsizetype t = 0; t < trigrams; ++t) {
            quint64 hash = seed(3);
            for (qsizetype k = t; k < t + 3; ++k) {
                const char16_t unit = k == 0 ? u'^' : (k == n - 1 ? u'$' : word[k - 1].unicode());
                hash ^= unit;
                hash *= fnvPrime;
            }
            add(vector, hash, share);
        }
    }

    double squared = 0;
    for (double v : vector)
        squared += v * v;
    if (!(squared > 0))
        return std::nullopt;
    const double scale = 1.0 / std::sqrt(squared);
    for (double &v : vector)
        v *= scale;
    return vector;
}
