#include "history/MemoryIndex.h"

#include "core/TextFilters.h"
#include "platform/TextUnits.h"

#include <QSet>

#include <algorithm>
#include <cmath>

namespace {

constexpr qsizetype gistLimit = 180;

// Plain comparison of Unicode code points after canonical composition:
// case-sensitive, not locale-aware ("Zeta" before "alpha").
bool codePointLess(const QString &a, const QString &b)
{
    const QList<uint> x = a.normalized(QString::NormalizationForm_C).toUcs4();
    const QList<uint> y = b.normalized(QString::NormalizationForm_C).toUcs4();
    return std::lexicographical_compare(x.begin(), x.end(), y.begin(), y.end());
}

void sortByCodePoints(QStringList &list)
{
    std::sort(list.begin(), list.end(), codePointLess);
}

// White space other than line breaks: spaces of every kind and the tab.
bool isLineSpace(char32_t scalar)
{
    return scalar == u'\t' || QChar::category(scalar) == QChar::Separator_Space;
}

QString trimLineSpace(const QString &line)
{
    qsizetype start = 0;
    qsizetype end = line.size();
    while (start < end && isLineSpace(line.at(start).unicode()))
        ++start;
    while (end > start && isLineSpace(line.at(end - 1).unicode()))
        --end;
    return line.mid(start, end - start);
}

bool isLetterOrNumber(char32_t scalar)
{
    switch (QChar::category(scalar)) {
    case QChar::Letter_Uppercase:
    case QChar::Letter_Lowercase:
    case QChar::Letter_Titlecase:
    case QChar::Letter_Modifier:
    case QChar::Letter_Other:
    case QChar::Number_DecimalDigit:
    case QChar::Number_Letter:
    case QChar::Number_Other:
        return true;
    default:
        return false;
    }
}

bool isMark(char32_t scalar)
{
    const QChar::Category category = QChar::category(scalar);
    return category == QChar::Mark_NonSpacing || category == QChar::Mark_SpacingCombining
        || category == QChar::Mark_Enclosing;
}

// The words of a lowercased text: runs of letters and numbers (with the marks
// that belong to them), everything else separates.
QStringList wordsOf(const QString &text)
{
    QStringList words;
    QString current;
    const QList<uint> scalars = text.toUcs4();
    for (uint scalar : scalars) {
        if (isLetterOrNumber(scalar) || (isMark(scalar) && !current.isEmpty())) {
            current.append(QString::fromUcs4(reinterpret_cast<const char32_t *>(&scalar), 1));
        } else if (!current.isEmpty()) {
            words.append(current);
            current.clear();
        }
    }
    if (!current.isEmpty())
        words.append(current);
    return words;
}

} // namespace

MemoryIndex::MemoryIndex(std::unique_ptr<SentenceEmbedding> embedding, QObject *parent)
    : QObject(parent)
    , m_embedding(std::move(embedding))
{
}

MemoryIndex::~MemoryIndex() = default;

QString MemoryIndex::topicKey(const QString &name)
{
    const QString lower = name.toLower();
    QString key;
    key.reserve(lower.size());
    bool pendingSpace = false;
    for (qsizetype i = 0; i < lower.size();) {
        char32_t scalar = lower.at(i).unicode();
        qsizetype length = 1;
        if (lower.at(i).isHighSurrogate() && i + 1 < lower.size() && lower.at(i + 1).isLowSurrogate()) {
            scalar = QChar::surrogateToUcs4(lower.at(i), lower.at(i + 1));
            length = 2;
        }
        if (TextUnits::isWhitespaceScalar(scalar)) {
            pendingSpace = !key.isEmpty();
        } else {
            if (pendingSpace)
                key.append(u' ');
            pendingSpace = false;
            key.append(QStringView(lower).mid(i, length));
        }
        i += length;
    }
    if (!key.endsWith(u's'))
        return key;
    const QString lastTwo = TextUnits::graphemeSuffix(key, 2);
    if (TextUnits::graphemeCount(key) >= 5 && TextUnits::graphemeSuffix(lastTwo, 1) == QStringLiteral("s")
        && lastTwo != QStringLiteral("ss") && lastTwo != QStringLiteral("us") && lastTwo != QStringLiteral("is"))
        key.chop(1);
    return key;
}

QString MemoryIndex::gist(const Card &card)
{
    if (card.turns.isEmpty())
        return {};
    const QStringList lines = card.turns.first().answer.split(u'\n');
    QString line;
    for (const QString &raw : lines) {
        const QString trimmed = trimLineSpace(raw);
        if (!trimmed.isEmpty() && !trimmed.startsWith(QStringLiteral("```")) && !trimmed.startsWith(u'#')) {
            line = trimmed;
            break;
        }
    }
    line.remove(QStringLiteral("**"));
    line.remove(u'`');
    if (TextUnits::graphemeCount(line) > gistLimit)
        return TextUnits::graphemePrefix(line, gistLimit) + QStringLiteral("…");
    return line;
}

double MemoryIndex::cosine(const QList<double> *a, const QList<double> *b)
{
    if (!a || !b || a->isEmpty() || b->isEmpty() || a->size() != b->size())
        return 0;
    double dot = 0;
    double aa = 0;
    double bb = 0;
    const double *x = a->constData();
    const double *y = b->constData();
    for (qsizetype i = 0, n = a->size(); i < n; ++i) {
        dot += x[i] * y[i];
        aa += x[i] * x[i];
        bb += y[i] * y[i];
    }
    if (!(aa > 0) || !(bb > 0))
        return 0;
    return dot / (std::sqrt(aa) * std::sqrt(bb));
}

double MemoryIndex::cosine(const std::optional<QList<double>> &a, const std::optional<QList<double>> &b)
{
    return cosine(a ? &*a : nullptr, b ? &*b : nullptr);
}

QString MemoryIndex::comparisonText(const QString &snippet)
{
    // Lowercased and filtered a piece at a time, so a very long selection costs
    // no more than its first few hundred letters. Pieces end between scalars.
    constexpr qsizetype piece = 512;
    QString kept;
    for (qsizetype start = 0; start < snippet.size() && kept.size() < 2 * textLimit;) {
        qsizetype end = std::min(snippet.size(), start + piece);
        if (end < snippet.size() && snippet.at(end - 1).isHighSurrogate())
            ++end;
        kept += onlyAlphanumerics(snippet.mid(start, end - start).toLower());
        start = end;
        // A scalar takes at most two units: stop once 400 scalars are surely in.
        if (TextUnits::scalarCount(kept) >= textLimit)
            break;
    }
    return TextUnits::scalarPrefix(kept, textLimit);
}

QString MemoryIndex::embeddingText(const QString &text)
{
    return TextUnits::trimWhitespace(TextUnits::graphemePrefix(text, textLimit));
}

std::optional<QList<double>> MemoryIndex::embed(const QString &text) const
{
    if (!m_embedding)
        return std::nullopt;
    const QString prepared = embeddingText(text);
    if (TextUnits::graphemeCount(prepared) < 3)
        return std::nullopt;
    return m_embedding->vector(prepared);
}

QString MemoryIndex::keyOf(const QString &name) const
{
    const auto it = m_keyCache.constFind(name);
    if (it != m_keyCache.constEnd())
        return *it;
    const QString key = topicKey(name);
    m_keyCache.insert(name, key);
    return key;
}

void MemoryIndex::rebuild(const QList<Card> &cards)
{
    // A name seen in no card for a whole rebuild is forgotten, so the cache stays
    // the size of the history's vocabulary.
    QHash<QString, QString> keyCache;
    std::swap(keyCache, m_keyCache);
    const auto cachedKey = [&](const QString &name) {
        auto it = keyCache.constFind(name);
        const QString key = it != keyCache.constEnd() ? *it : topicKey(name);
        m_keyCache.insert(name, key);
        return key;
    };

    QHash<QString, QList<QUuid>> cardsByTopic;
    QHash<QString, QString> names;
    QHash<QUuid, QString> texts;
    QHash<QUuid, QString> sources;
    sources.reserve(cards.size());
    QSet<QUuid> ids;
    ids.reserve(cards.size());
    texts.reserve(cards.size());
    for (const Card &card : cards) {
        ids.insert(card.id);
        if (card.topics) {
            for (const QString &name : *card.topics) {
                const QString key = cachedKey(name);
                if (key.isEmpty())
                    continue;
                cardsByTopic[key].append(card.id);
                if (!names.contains(key))
                    names.insert(key, name);
            }
        }
        if (!texts.contains(card.id)) {
            // A selection never changes once made: reuse the text of the last rebuild.
            const auto known = m_textSources.constFind(card.id);
            const auto previous = m_texts.constFind(card.id);
            const bool same = known != m_textSources.constEnd() && previous != m_texts.constEnd()
                && known->constData() == card.snippet.constData() && known->size() == card.snippet.size();
            texts.insert(card.id, same ? *previous : comparisonText(card.snippet));
            sources.insert(card.id, card.snippet);
        }
    }

    QList<Topic> topics;
    topics.reserve(cardsByTopic.size());
    for (auto it = cardsByTopic.cbegin(); it != cardsByTopic.cend(); ++it)
        topics.append({it.key(), names.value(it.key(), it.key()), int(it.value().size())});
    // Normalised once per topic, not once per comparison.
    QHash<QString, QList<uint>> sortNames;
    for (const Topic &topic : topics)
        sortNames.insert(topic.key, topic.name.normalized(QString::NormalizationForm_C).toUcs4());
    std::sort(topics.begin(), topics.end(), [&](const Topic &a, const Topic &b) {
        if (a.count != b.count)
            return a.count > b.count;
        const QList<uint> &x = sortNames[a.key];
        const QList<uint> &y = sortNames[b.key];
        return std::lexicographical_compare(x.begin(), x.end(), y.begin(), y.end());
    });

    m_cardsByTopic = std::move(cardsByTopic);
    m_names = std::move(names);
    m_texts = std::move(texts);
    m_textSources = std::move(sources);
    m_topics = std::move(topics);

    m_vectors.removeIf([&](const auto &entry) { return !ids.contains(entry.key()); });

    int budget = embeddingBudget;
    for (qsizetype i = cards.size() - 1; i >= 0; --i) {
        const Card &card = cards.at(i);
        if (m_vectors.contains(card.id))
            continue;
        if (budget == 0)
            break;
        --budget;
        if (std::optional<QList<double>> vector = embed(card.snippet))
            m_vectors.insert(card.id, std::move(*vector));
    }

    ++m_revision;
    Q_EMIT revisionChanged();
}

double MemoryIndex::topicWeight(const QString &key) const
{
    const auto it = m_cardsByTopic.constFind(key);
    const qsizetype n = it == m_cardsByTopic.constEnd() ? 1 : std::max<qsizetype>(it->size(), 1);
    return 1.0 / std::log2(double(n) + 1.0);
}

QStringList MemoryIndex::sharedNames(const QStringList &keys) const
{
    QStringList out;
    for (qsizetype i = 0; i < keys.size(); ++i) {
        // A card has a handful of topics: a scan beats a set.
        if (keys.indexOf(keys.at(i)) < i)
            continue;
        out.append(m_names.value(keys.at(i), keys.at(i)));
    }
    sortByCodePoints(out);
    return out;
}

QList<MemoryIndex::Connection> MemoryIndex::best(QList<Candidate> &candidates, const QList<Card> &cards,
                                                 int limit) const
{
    // Higher score first; equal scores newest first; equal in both in list order.
    // That order is total, so only the kept few need sorting.
    const auto before = [&](const Candidate &a, const Candidate &b) {
        if (a.score != b.score)
            return a.score > b.score;
        const ReferenceSeconds x = cards.at(a.index).createdAt;
        const ReferenceSeconds y = cards.at(b.index).createdAt;
        if (x != y)
            return x > y;
        return a.index < b.index;
    };
    const qsizetype kept = std::min<qsizetype>(limit, candidates.size());
    std::partial_sort(candidates.begin(), candidates.begin() + kept, candidates.end(), before);
    QList<Connection> out;
    out.reserve(kept);
    for (qsizetype i = 0; i < kept; ++i)
        out.append({cards.at(candidates.at(i).index), sharedNames(candidates.at(i).sharedKeys), candidates.at(i).score});
    return out;
}

QList<MemoryIndex::Connection> MemoryIndex::related(const QString &text, const QList<Card> &cards,
                                                    const std::optional<QUuid> &leaveOut, int limit) const
{
    if (limit <= 0)
        return {};
    const QString lower = text.toLower();
    QSet<QString> words;
    for (const QString &word : wordsOf(lower))
        words.insert(keyOf(word));
    QSet<QString> matched;
    for (const Topic &topic : m_topics) {
        const bool hit = topic.key.contains(u' ') ? lower.contains(topic.key) : words.contains(topic.key);
        if (hit)
            matched.insert(topic.key);
    }
    const std::optional<QList<double>> request = embed(text);
    const QList<double> *requestVector = request ? &*request : nullptr;

    QList<Candidate> candidates;
    for (qsizetype i = 0; i < cards.size(); ++i) {
        const Card &card = cards.at(i);
        if (leaveOut && card.id == *leaveOut)
            continue;
        if (card.turns.isEmpty() || card.turns.first().state != TurnState::Done)
            continue;
        Candidate candidate{i, 0, {}};
        if (card.topics && !matched.isEmpty()) {
            for (const QString &name : *card.topics) {
                const QString key = keyOf(name);
                if (matched.contains(key)) {
                    candidate.sharedKeys.append(key);
                    candidate.score += topicWeight(key);
                }
            }
        }
        double cos = 0;
        if (requestVector) {
            const auto it = m_vectors.constFind(card.id);
            cos = cosine(requestVector, it == m_vectors.constEnd() ? nullptr : &*it);
        }
        if (candidate.sharedKeys.isEmpty() && cos < relatedMinimumCosine)
            continue;
        if (cos > relatedCosineFloor)
            candidate.score += 2 * (cos - relatedCosineFloor);
        candidates.append(std::move(candidate));
    }
    return best(candidates, cards, limit);
}

QList<MemoryIndex::Connection> MemoryIndex::connections(const Card &card, const QList<Card> &cards, int limit) const
{
    if (limit <= 0)
        return {};
    QSet<QString> ownKeys;
    if (card.topics)
        for (const QString &name : *card.topics)
            ownKeys.insert(keyOf(name));
    const auto own = m_vectors.constFind(card.id);
    const QList<double> *ownVector = own == m_vectors.constEnd() ? nullptr : &*own;
    const QString ownText = comparisonText(card.snippet);

    QList<Candidate> candidates;
    for (qsizetype i = 0; i < cards.size(); ++i) {
        const Card &other = cards.at(i);
        if (other.id == card.id)
            continue;
        const auto text = m_texts.constFind(other.id);
        if ((text != m_texts.constEnd() ? *text : comparisonText(other.snippet)) == ownText)
            continue;
        Candidate candidate{i, 0, {}};
        if (other.topics && !ownKeys.isEmpty()) {
            for (const QString &name : *other.topics) {
                const QString key = keyOf(name);
                if (ownKeys.contains(key)) {
                    candidate.sharedKeys.append(key);
                    candidate.score += topicWeight(key);
                }
            }
        }
        double cos = 0;
        if (ownVector) {
            const auto it = m_vectors.constFind(other.id);
            cos = cosine(ownVector, it == m_vectors.constEnd() ? nullptr : &*it);
        }
        if (candidate.sharedKeys.isEmpty() && cos < connectedMinimumCosine)
            continue;
        if (cos > connectedCosineFloor)
            candidate.score += 2 * (cos - connectedCosineFloor);
        candidates.append(std::move(candidate));
    }
    return best(candidates, cards, limit);
}
