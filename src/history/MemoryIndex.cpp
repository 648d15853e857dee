/*
 * Finds earlier cards that have to do with a text or with another card, by shared topics and by
 * the cosine of their embedding vectors. rebuild() must run when the cards change: it files them
 * by topic key, reuses the entries it already has and gives a limited number of cards their
 * vector. related() and connections() then score cards against that index through wantedKeys() and
 * sharedScore(), and best() keeps the highest. Key ids, slots and entry pointers are places in the
 * index and hold only until the next rebuild(). Nothing here takes a lock, so calls belong on one
 * thread.
 */
#include "history/MemoryIndex.h"

#include "core/TextFilters.h"
#include "platform/FreedMemory.h"
#include "platform/TextUnits.h"

#include <QSet>

#include <algorithm>
#include <numeric>
#include <cmath>

namespace {

constexpr qsizetype gistLimit = 180;

// Plain comparison of Unicode code points after canonical composition:
// case-sensitive, not locale-aware ("Zeta" before "alpha").
bool codePointLess(const QString &a, const QString &b)
{
    // Code points, not UTF-16 units: U+1F600 sorts after U+FF21, though its first unit 0xD83D is
    // smaller than 0xFF21. Composing first makes "e" plus a combining acute equal to "é".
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

// The words of a lowercased text: runs of letters and numbers (with the marks
// that belong to them), everything else separates.
QStringList wordsOf(const QString &text)
{
    QStringList words;
    QString current;
    const QList<uint> scalars = text.toUcs4();
    for (uint scalar : scalars) {
        if (TextUnits::isLetterOrNumberScalar(scalar) || (TextUnits::isMarkScalar(scalar) && !current.isEmpty())) {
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

// Makes the key under which spellings of one topic meet: lowercase, runs of white space reduced to
// one blank, none at the ends, and a plural s dropped. "  Song  Birds " becomes "song bird".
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
    // Five characters or more, and not ending in ss, us or is: "birds" loses its s, while "cats",
    // "class", "virus" and "basis" keep theirs. The last character must be a plain s, so chop(1)
    // removes a whole character.
    if (TextUnits::graphemeCount(key) >= 5 && TextUnits::graphemeSuffix(lastTwo, 1) == QStringLiteral("s")
        && lastTwo != QStringLiteral("ss") && lastTwo != QStringLiteral("us") && lastTwo != QStringLiteral("is"))
        key.chop(1);
    return key;
}

// Takes the first line of the first answer that is not blank, a code fence or a heading, without
// its bold marks and backticks. Empty when there is no turn or no such line.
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
    // Counted after the marks are gone. A line of 200 characters becomes 180 and the ellipsis, cut
    // between characters as a reader sees them.
    if (TextUnits::graphemeCount(line) > gistLimit)
        return TextUnits::graphemePrefix(line, gistLimit) + QStringLiteral("…");
    return line;
}

double MemoryIndex::cosine(const QList<double> *a, const QList<double> *b)
{
    if (!a || !b || a->isEmpty() || b->isEmpty() || a->size() != b->size())
        return 0;
    // Four running sums of each kind, so the loop is not one long chain of additions.
    double dot[4] = {0, 0, 0, 0};
    double aa[4] = {0, 0, 0, 0};
    double bb[4] = {0, 0, 0, 0};
    const double *x = a->constData();
    const double *y = b->constData();
    const qsizetype n = a->size();
    qsizetype i = 0;
    for (; i + 4 <= n; i += 4) {
        for (int lane = 0; lane < 4; ++lane) {
            dot[lane] += x[i + lane] * y[i + lane];
            aa[lane] += x[i + lane] * x[i + lane];
            bb[lane] += y[i + lane] * y[i + lane];
        }
    }
    // At most three values are left, so `lane` stays below 4. Of 10 values the loop above takes 0
    // to 7, and 8 and 9 go to lanes 0 and 1.
    for (int lane = 0; i < n; ++i, ++lane) {
        dot[lane] += x[i] * y[i];
        aa[lane] += x[i] * x[i];
        bb[lane] += y[i] * y[i];
    }
    const double dotSum = (dot[0] + dot[1]) + (dot[2] + dot[3]);
    const double aaSum = (aa[0] + aa[1]) + (aa[2] + aa[3]);
    const double bbSum = (bb[0] + bb[1]) + (bb[2] + bb[3]);
    // Written with ! so that a NaN sum also gives 0; a vector of zeros would otherwise divide by
    // zero. The vectors (3, 4) and (4, 3) give 24 / (5 × 5) = 0.96.
    if (!(aaSum > 0) || !(bbSum > 0))
        return 0;
    return dotSum / (std::sqrt(aaSum) * std::sqrt(bbSum));
}

double MemoryIndex::cosine(const std::optional<QList<double>> &a, const std::optional<QList<double>> &b)
{
    return cosine(a ? &*a : nullptr, b ? &*b : nullptr);
}

// Gives the text by which connections() tells that two cards hold the same selection: lowercase,
// filtered by onlyAlphanumerics() and at most textLimit scalars long, so selections that differ
// only after that count as the same.
QString MemoryIndex::comparisonText(const QString &snippet)
{
    // Lowercased and filtered a piece at a time, so a very long selection costs
    // no more than its first few hundred letters. Pieces end between scalars.
    constexpr qsizetype piece = 512;
    QString kept;
    for (qsizetype start = 0; start < snippet.size() && kept.size() < 2 * textLimit;) {
        qsizetype end = std::min(snippet.size(), start + piece);
        // Takes the second half of a surrogate pair into this piece, since toLower() cannot change
        // the case of half a character. The next piece starts at this `end`, so nothing is read
        // twice.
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

// None when there is no embedding, when fewer than three characters are left after trimming, or
// when the embedding itself gives none. Scoring then rests on topics alone.
std::optional<QList<double>> MemoryIndex::embed(const QString &text) const
{
    if (!m_embedding)
        return std::nullopt;
    const QString prepared = embeddingText(text);
    if (TextUnits::graphemeCount(prepared) < 3)
        return std::nullopt;
    return m_embedding->vector(prepared);
}

// Remembers keys in m_keyCache, even when called from const methods. The cache holds derived
// values only, so rebuild() can empty it without losing anything.
QString MemoryIndex::keyOf(const QString &name) const
{
    const auto it = m_keyCache.constFind(name);
    if (it != m_keyCache.constEnd())
        return *it;
    const QString key = topicKey(name);
    m_keyCache.insert(name, key);
    return key;
}

// Gives a key a small number, the next free place in m_keyTable, so topics can be compared by
// number. A key keeps its number after its last card has gone, until rebuild() empties the table.
int MemoryIndex::intern(const QString &key)
{
    const auto it = m_keyIndex.constFind(key);
    if (it != m_keyIndex.constEnd())
        return *it;
    const int id = int(m_keyTable.size());
    m_keyTable.append(key);
    m_keyIndex.insert(key, id);
    return id;
}

namespace {

// The very same list (shared, not a copy with equal contents): keys made from it still hold.
bool sameList(const std::optional<QStringList> &a, const std::optional<QStringList> &b)
{
    if (a.has_value() != b.has_value())
        return false;
    // Comparing addresses is enough because an entry holds its own reference to the buffer: a
    // changed list moves to a new buffer, and the old address cannot be used again meanwhile.
    // Equal lists in separate buffers count as different, which costs rework and nothing else.
    return !a || (a->size() == b->size() && (a->isEmpty() || a->constData() == b->constData()));
}

bool sameText(const QString &a, const QString &b)
{
    return a.size() == b.size() && a.constData() == b.constData();
}

} // namespace

// Gives the place of a card's entry in m_entries, or -1. `offset` is carried from card to card:
// after the two oldest cards are trimmed, the guess for position 0 misses, the hash finds place 2
// and sets the offset to 2, and the cards after it are found by the guess.
qsizetype MemoryIndex::locate(const QUuid &id, qsizetype position, qsizetype &offset) const
{
    // Between two looks the list mostly stays in order (cards appended, the
    // oldest trimmed, a few deleted): try where the last card was found first.
    const qsizetype guess = position + offset;
    if (guess >= 0 && guess < m_entries.size() && m_entries.at(guess).id == id)
        return guess;
    // Entries carry consecutive serial numbers, so a serial gives the place.
    const auto it = m_serialOf.constFind(id);
    if (it == m_serialOf.constEnd() || m_entries.isEmpty())
        return -1;
    const qsizetype found = qsizetype(*it - m_entries.first().serial);
    if (found < 0 || found >= m_entries.size() || m_entries.at(found).id != id)
        return -1;
    offset = found - position;
    return found;
}

// Works in four steps: take over or make an entry per card, number the entries, build and sort the
// topics, then embed cards that have no vector. The signal goes out last, when the members agree
// with each other again.
void MemoryIndex::rebuild(const QList<Card> &cards)
{
    // Caches that only grow are emptied when they outgrow what the history uses;
    // entries then work out their keys again.
    if (m_keyCache.size() > 4 * (m_names.size() + 1000))
        m_keyCache.clear();
    // Emptying the key table makes the ids in the old entries meaningless, so `rekey` has them
    // interned again. With 200 topics the table may hold 4 × 1200 = 4800 keys before that.
    bool rekey = false;
    if (m_keyTable.size() > 4 * (m_names.size() + 1000)) {
        m_keyTable.clear();
        m_keyIndex.clear();
        rekey = true;
    }

    QList<Entry> entries;
    entries.reserve(cards.size());
    // Ids first met in this rebuild, and where their entry went.
    QHash<QUuid, qsizetype> fresh;
    // Card ids by key id, and the name each key was first written as.
    QList<QList<QUuid>> byKey(m_keyTable.size());
    QList<QString> firstName(m_keyTable.size());
    // Which entry each card reads; for a repeated id the first card wins.
    QList<qsizetype> entryOf(cards.size());
    // Files a card under its keys. keyIds and card.topics run in parallel, one id per name, so
    // place k gives the name as written. A name of white space has an empty key and is not filed.
    // Keys interned during this rebuild lie beyond the lists' first size, hence the resize.
    const auto file = [&](const Card &card, const QList<int> &keyIds) {
        for (qsizetype k = 0; k < keyIds.size(); ++k) {
            const int keyId = keyIds.at(k);
            if (m_keyTable.at(keyId).isEmpty())
                continue;
            if (keyId >= byKey.size()) {
                byKey.resize(keyId + 1);
                firstName.resize(keyId + 1);
            }
            if (byKey.at(keyId).isEmpty())
                firstName[keyId] = card.topics->at(k);
            byKey[keyId].append(card.id);
        }
    };
    const auto keyIdsOf = [&](const Card &card) {
        QList<int> ids;
        if (card.topics) {
            ids.reserve(card.topics->size());
            for (const QString &name : *card.topics)
                ids.append(intern(keyOf(name)));
        }
        return ids;
    };

    qsizetype offset = 0;
    for (qsizetype i = 0; i < cards.size(); ++i) {
        const Card &card = cards.at(i);
        const qsizetype old = locate(card.id, i, offset);
        const auto seen = old < 0 ? fresh.constFind(card.id) : fresh.constEnd();
        // `taken` is where the old entry went in `entries`, or -1 while unclaimed. A new card has
        // no old entry, so `fresh` answers for it.
        if ((old >= 0 && m_entries.at(old).taken >= 0) || seen != fresh.constEnd()) {
            // A repeated id: the first card's entry stands.
            file(card, keyIdsOf(card));
            entryOf[i] = old >= 0 ? m_entries.at(old).taken : *seen;
            continue;
        }
        Entry entry;
        if (old >= 0) {
            entry = std::move(m_entries[old]);
            // locate() still compares this id when the same card comes up again, so the emptied
            // entry must keep it.
            m_entries[old].id = entry.id;
            m_entries[old].taken = entries.size();
        } else {
            entry.id = card.id;
            entry.serial = m_nextSerial++;
            fresh.insert(card.id, entries.size());
        }
        entry.taken = -1;
        if (old < 0 || rekey || !sameList(entry.topics, card.topics)) {
            entry.topics = card.topics;
            entry.keyIds = keyIdsOf(card);
        }
        if (old < 0 || !sameText(entry.snippet, card.snippet)) {
            // A selection never changes once made; when it did, so does its text.
            entry.snippet = card.snippet;
            entry.text = comparisonText(card.snippet);
        }
        file(card, entry.keyIds);
        entryOf[i] = entries.size();
        entries.append(std::move(entry));
    }
    // Serials stay as they were while the order only loses cards at the front and
    // gains them at the back (a full history trimming itself); anything else numbers
    // the entries again.
    bool consecutive = true;
    // Serials 5 to 8 that lose 5 and gain 9 still run without a gap. Losing 6 instead leaves 5, 7,
    // 8, and locate() would look one place too far for 7, so the entries get new numbers.
    for (qsizetype i = 1; i < entries.size() && consecutive; ++i)
        consecutive = entries.at(i).serial == entries.at(i - 1).serial + 1;
    if (consecutive) {
        // An old entry that no card claimed has left the list. This reads the old m_entries, so it
        // comes before they are replaced.
        for (const Entry &gone : std::as_const(m_entries))
            if (gone.taken < 0)
                m_serialOf.remove(gone.id);
        for (auto it = fresh.cbegin(); it != fresh.cend(); ++it)
            m_serialOf.insert(it.key(), entries.at(it.value()).serial);
    } else {
        m_serialOf.clear();
        m_serialOf.reserve(entries.size());
        for (Entry &entry : entries) {
            entry.serial = m_nextSerial++;
            m_serialOf.insert(entry.id, entry.serial);
        }
    }
    m_entries = std::move(entries);

    QHash<QString, QList<QUuid>> cardsByTopic;
    QHash<QString, QString> names;
    QList<Topic> topics;
    QList<int> topicKeyIds;
    for (int keyId = 0; keyId < byKey.size(); ++keyId) {
        if (byKey.at(keyId).isEmpty())
            continue;
        const QString &key = m_keyTable.at(keyId);
        cardsByTopic.insert(key, byKey.at(keyId));
        names.insert(key, firstName.at(keyId));
        topics.append({key, firstName.at(keyId), int(byKey.at(keyId).size())});
        topicKeyIds.append(keyId);
    }
    // Normalised once per topic, not once per comparison.
    QList<QList<uint>> sortNames;
    sortNames.reserve(topics.size());
    for (const Topic &topic : topics)
        sortNames.append(topic.name.normalized(QString::NormalizationForm_C).toUcs4());
    QList<qsizetype> order(topics.size());
    std::iota(order.begin(), order.end(), 0);
    // Most cards first, then by name. `order` is sorted instead of `topics`, which keeps topics,
    // sortNames and topicKeyIds in step.
    std::sort(order.begin(), order.end(), [&](qsizetype a, qsizetype b) {
        if (topics.at(a).count != topics.at(b).count)
            return topics.at(a).count > topics.at(b).count;
        const QList<uint> &x = sortNames.at(a);
        const QList<uint> &y = sortNames.at(b);
        return std::lexicographical_compare(x.begin(), x.end(), y.begin(), y.end());
    });
    m_topics.clear();
    m_topics.reserve(topics.size());
    m_slotOfKeyId = QList<int>(m_keyTable.size(), -1);
    m_slotWeight.clear();
    for (qsizetype slot = 0; slot < order.size(); ++slot) {
        const Topic &topic = topics.at(order.at(slot));
        m_topics.append(topic);
        m_slotOfKeyId[topicKeyIds.at(order.at(slot))] = int(slot);
        // Rare topics weigh more: 1 card gives 1, 3 cards give 0.5, 7 cards a third. The count is
        // at least 1 here because log2(0 + 1) is 0 and would divide by zero.
        m_slotWeight.append(1.0 / std::log2(double(std::max(topic.count, 1)) + 1.0));
    }
    m_cardsByTopic = std::move(cardsByTopic);
    m_names = std::move(names);

    // Goes from the newest card back and calls embed() at most embeddingBudget times, so the cost
    // of one rebuild stays bounded. Entries still without a vector are looked at again in the next
    // one.
    int budget = embeddingBudget;
    for (qsizetype i = cards.size() - 1; i >= 0 && budget > 0; --i) {
        Entry &entry = m_entries[entryOf.at(i)];
        if (entry.hasVector)
            continue;
        --budget;
        if (std::optional<QList<double>> vector = embed(cards.at(i).snippet)) {
            entry.vector = std::move(*vector);
            entry.hasVector = true;
        }
    }
    m_vectorCount = std::count_if(m_entries.cbegin(), m_entries.cend(), [](const Entry &e) { return e.hasVector; });
    // The index just replaced, and this rebuild's scratch, were freed in many small
    // pieces (tens of megabytes over a long history) that the allocator would keep.
    FreedMemory::returnToSystem();

    ++m_revision;
    Q_EMIT revisionChanged();
}

QHash<QUuid, QList<double>> MemoryIndex::vectors() const
{
    QHash<QUuid, QList<double>> out;
    for (const Entry &entry : m_entries)
        if (entry.hasVector)
            out.insert(entry.id, entry.vector);
    return out;
}

QHash<QUuid, QString> MemoryIndex::texts() const
{
    QHash<QUuid, QString> out;
    for (const Entry &entry : m_entries)
        out.insert(entry.id, entry.text);
    return out;
}

// Turns the keys into flags by key id, so that sharedScore() tests a card's topic with one array
// read. Keys that have no id go to `unknown` and are compared as text.
MemoryIndex::Wanted MemoryIndex::wantedKeys(const QStringList &keys) const
{
    Wanted wanted;
    wanted.byId = QList<bool>(m_keyTable.size(), false);
    for (const QString &key : keys) {
        const int keyId = m_keyIndex.value(key, -1);
        if (keyId >= 0)
            wanted.byId[keyId] = true;
        else
            wanted.unknown.insert(key);
        wanted.any = true;
    }
    return wanted;
}

// Adds up the weights of the wanted topics the card has: one topic on 3 cards and one on a single
// card give 0.5 + 1 = 1.5. `shared` may be null when the keys themselves are not needed.
double MemoryIndex::sharedScore(const Card &card, const Entry *entry, const Wanted &wanted, QStringList *shared,
                                bool *any) const
{
    *any = false;
    if (!wanted.any || !card.topics || card.topics->isEmpty())
        return 0;
    double score = 0;
    const auto consider = [&](int keyId, const QString &key) {
        const bool hit = keyId >= 0 ? wanted.byId.at(keyId) : wanted.unknown.contains(key);
        if (!hit)
            return;
        const int slot = keyId >= 0 ? m_slotOfKeyId.at(keyId) : -1;
        // A key no card is filed under counts as if one card were.
        score += slot >= 0 ? m_slotWeight.at(slot) : 1.0;
        *any = true;
        if (shared)
            shared->append(keyId >= 0 ? m_keyTable.at(keyId) : key);
    };
    // The ids fit the card only while its topic list is the one they were made from; otherwise the
    // keys are worked out from the names.
    if (entry && sameList(entry->topics, card.topics)) {
        for (int keyId : entry->keyIds)
            consider(keyId, QString());
    } else {
        for (const QString &name : *card.topics) {
            const QString key = keyOf(name);
            consider(m_keyIndex.value(key, -1), key);
        }
    }
    return score;
}

// Names each key once, as the first card filed under it wrote it, or by the key itself when no
// card is filed under it.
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
                                                 const Wanted &wanted, int limit) const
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
    // `limit` must not be negative, as the callers see to: the middle of the sort would lie before
    // the start of the list.
    const qsizetype kept = std::min<qsizetype>(limit, candidates.size());
    std::partial_sort(candidates.begin(), candidates.begin() + kept, candidates.end(), before);
    QList<Connection> out;
    out.reserve(kept);
    for (qsizetype i = 0; i < kept; ++i) {
        const Card &card = cards.at(candidates.at(i).index);
        QStringList shared;
        bool any = false;
        sharedScore(card, candidates.at(i).entry, wanted, &shared, &any);
        out.append({card, sharedNames(shared), candidates.at(i).score});
    }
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
    QStringList matched;
    // A key of several words is searched for in the text itself, a single word among the keys of
    // the text's words: "birds" in the text finds the topic "bird", "birdsong" does not.
    for (const Topic &topic : m_topics)
        if (topic.key.contains(u' ') ? lower.contains(topic.key) : words.contains(topic.key))
            matched.append(topic.key);
    const Wanted wanted = wantedKeys(matched);
    const std::optional<QList<double>> request = embed(text);

    QList<Candidate> candidates;
    qsizetype offset = 0;
    for (qsizetype i = 0; i < cards.size(); ++i) {
        const Card &card = cards.at(i);
        if (leaveOut && card.id == *leaveOut)
            continue;
        if (card.turns.isEmpty() || card.turns.first().state != TurnState::Done)
            continue;
        const qsizetype at = locate(card.id, i, offset);
        const Entry *entry = at >= 0 ? &m_entries.at(at) : nullptr;
        bool shared = false;
        double score = sharedScore(card, entry, wanted, nullptr, &shared);
        const double cos = request && entry && entry->hasVector ? cosine(&*request, &entry->vector) : 0.0;
        if (!shared && cos < relatedMinimumCosine)
            continue;
        // A cosine 0.25 above the floor adds 0.5, as much as sharing a topic that three cards
        // have.
        if (cos > relatedCosineFloor)
            score += 2 * (cos - relatedCosineFloor);
        candidates.append({i, entry, score});
    }
    return best(candidates, cards, wanted, limit);
}

// Starts from a card instead of a text: its own topics are wanted, and its vector comes from the
// index, not from a new embedding. A card the index does not know can still connect by topics.
QList<MemoryIndex::Connection> MemoryIndex::connections(const Card &card, const QList<Card> &cards, int limit) const
{
    if (limit <= 0)
        return {};
    QStringList ownKeys;
    if (card.topics)
        for (const QString &name : *card.topics)
            ownKeys.append(keyOf(name));
    const Wanted wanted = wantedKeys(ownKeys);
    qsizetype unused = 0;
    const qsizetype ownAt = locate(card.id, 0, unused);
    const Entry *own = ownAt >= 0 ? &m_entries.at(ownAt) : nullptr;
    const QList<double> *ownVector = own && own->hasVector ? &own->vector : nullptr;
    const QString ownText = own && sameText(own->snippet, card.snippet) ? own->text : comparisonText(card.snippet);

    QList<Candidate> candidates;
    qsizetype offset = 0;
    for (qsizetype i = 0; i < cards.size(); ++i) {
        const Card &other = cards.at(i);
        if (other.id == card.id)
            continue;
        const qsizetype at = locate(other.id, i, offset);
        const Entry *entry = at >= 0 ? &m_entries.at(at) : nullptr;
        // The same selection looked up again is no connection, even under another id.
        if ((entry ? entry->text : comparisonText(other.snippet)) == ownText)
            continue;
        bool shared = false;
        double score = sharedScore(other, entry, wanted, nullptr, &shared);
        const double cos = ownVector && entry && entry->hasVector ? cosine(ownVector, &entry->vector) : 0.0;
        if (!shared && cos < connectedMinimumCosine)
            continue;
        if (cos > connectedCosineFloor)
            score += 2 * (cos - connectedCosineFloor);
        candidates.append({i, entry, score});
    }
    return best(candidates, cards, wanted, limit);
}
