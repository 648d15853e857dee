/*
 * Keeps entries in a list ordered by last use, with a hash from key to list position. Both and the
 * running weight must change together. A linked list is used because its iterators stay valid
 * while other entries move or go.
 */
#include "balloon/HighlightCache.h"

#include <QHashFunctions>

HighlightCache::Key::Key(bool dark, std::optional<QString> language, QString code)
    : m_dark(dark)
    , m_language(std::move(language))
    , m_code(std::move(code))
    , m_hash(qHashMulti(0, m_dark, m_language.has_value(), m_language.value_or(QString()), m_code))
{
}

size_t qHash(const HighlightCache::Key &key, size_t seed) noexcept
{
    return qHashMulti(seed, key.hash());
}

HighlightCache::HighlightCache(qsizetype countLimit, qsizetype weightLimit)
    : m_countLimit(countLimit)
    , m_weightLimit(weightLimit)
{
}

qsizetype HighlightCache::weightOf(const Key &key, const HighlightedCode &value)
{
    // The text shares the key's code; the fixed part stands for the bookkeeping.
    constexpr qsizetype fixed = 128;
    return fixed + qsizetype(sizeof(QChar)) * (key.code().size() + key.language().value_or(QString()).size())
        + qsizetype(sizeof(HighlightedCode::Run)) * value.runs.size();
}

std::optional<HighlightedCode> HighlightCache::find(const Key &key)
{
    const auto found = m_index.constFind(key);
    if (found == m_index.constEnd())
        return std::nullopt;
    // Relinks the entry at the front without copying it, so the iterator in the index stays valid.
    m_entries.splice(m_entries.begin(), m_entries, found.value());
    return m_entries.front().value;
}

void HighlightCache::insert(const Key &key, const HighlightedCode &value)
{
    const qsizetype weight = weightOf(key, value);
    // The old entry goes first, so its weight is not counted twice and a value too heavy to keep
    // does not leave the outdated one behind.
    if (const auto found = m_index.find(key); found != m_index.end()) {
        m_weight -= found.value()->weight;
        m_entries.erase(found.value());
        m_index.erase(found);
    }
    if (weight > m_weightLimit || m_countLimit <= 0)
        return;
    // Makes room for the new entry beforehand: with a limit of 80, at most 79 remain.
    evictTo(m_countLimit - 1, m_weightLimit - weight);
    m_entries.push_front(Entry{key, value, weight});
    m_index.insert(key, m_entries.begin());
    m_weight += weight;
}

void HighlightCache::clear()
{
    m_index.clear();
    m_entries.clear();
    m_weight = 0;
}

void HighlightCache::evictTo(qsizetype count, qsizetype weight)
{
    while (!m_entries.empty() && (qsizetype(m_entries.size()) > count || m_weight > weight)) {
        const Entry &last = m_entries.back();
        m_weight -= last.weight;
        // last refers into the list, so its key must be used before pop_back().
        m_index.remove(last.key);
        m_entries.pop_back();
    }
}
