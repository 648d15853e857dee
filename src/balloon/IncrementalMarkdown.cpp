#include "balloon/IncrementalMarkdown.h"

#include "balloon/MarkdownParser.h"

#include <algorithm>

qsizetype IncrementalMarkdown::update(const QString &text)
{
    if (m_parsed && text == m_text)
        return m_blocks.size();
    qsizetype keep = 0;
    qsizetype from = 0;
    if (m_parsed) {
        qsizetype same = m_text.size();
        if (!text.startsWith(m_text)) {
            const QChar *a = m_text.constData();
            same = std::mismatch(a, a + std::min(m_text.size(), text.size()), text.constData()).first - a;
        }
        // The last line break inside the unchanged part: every line up to it is
        // whole and the same in both texts.
        const qsizetype lastBreak = same > 0 ? QStringView(text).first(same).lastIndexOf(u'\n') : -1;
        // A block on such a line, and every block before it, was decided by those lines
        // alone: the last one may still grow, the others stay.
        while (keep < m_starts.size() && m_starts.at(keep) <= lastBreak)
            ++keep;
        if (keep > 0)
            from = m_starts.at(--keep);
    }
    m_blocks.resize(keep);
    m_starts.resize(keep);
    m_blocks.append(MarkdownParser::parseTextFrom(text, from, &m_starts));
    m_text = text;
    m_parsed = true;
    return keep;
}
