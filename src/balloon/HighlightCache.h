#pragma once

#include "balloon/HighlightedCode.h"

#include <QHash>
#include <QString>

#include <list>
#include <optional>

// The coloured code blocks of the last redraws, so that redrawing a streaming
// answer colours an unchanged block only once. Least recently used entries go
// first, once there are more than `countLimit` entries or their weight (roughly
// the bytes they hold: a key holds the whole code) passes `weightLimit`.
// Main thread only, like the views that use it.
class HighlightCache
{
public:
    // Everything a colouring depends on. The code is shared with the cached text.
    // Its hash is taken once: a key holds the whole code, and a lookup and an
    // insertion would otherwise each go over all of it again.
    class Key
    {
    public:
        Key(bool dark, std::optional<QString> language, QString code);

        bool dark() const { return m_dark; }
        const std::optional<QString> &language() const { return m_language; }  // as the fence gave it
        const QString &code() const { return m_code; }
        size_t hash() const { return m_hash; }

        friend bool operator==(const Key &a, const Key &b)
        {
            return a.m_hash == b.m_hash && a.m_dark == b.m_dark && a.m_language == b.m_language
                && a.m_code == b.m_code;
        }

    private:
        bool m_dark = false;
        std::optional<QString> m_language;
        QString m_code;
        size_t m_hash = 0;
    };

    static constexpr qsizetype defaultCountLimit = 80;
    static constexpr qsizetype defaultWeightLimit = qsizetype(16) << 20;

    explicit HighlightCache(qsizetype countLimit = defaultCountLimit, qsizetype weightLimit = defaultWeightLimit);

    std::optional<HighlightedCode> find(const Key &key);
    // An entry heavier than the whole limit is not kept.
    void insert(const Key &key, const HighlightedCode &value);
    void clear();

    qsizetype count() const { return qsizetype(m_entries.size()); }
    qsizetype weight() const { return m_weight; }

    static qsizetype weightOf(const Key &key, const HighlightedCode &value);

private:
    struct Entry
    {
        Key key;
        HighlightedCode value;
        qsizetype weight = 0;
    };
    using Entries = std::list<Entry>;  // most recently used first

    void evictTo(qsizetype count, qsizetype weight);

    qsizetype m_countLimit;
    qsizetype m_weightLimit;
    qsizetype m_weight = 0;
    Entries m_entries;
    QHash<Key, Entries::iterator> m_index;
};

size_t qHash(const HighlightCache::Key &key, size_t seed = 0) noexcept;
