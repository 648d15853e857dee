#include "platform/HypertextSelection.h"

namespace HypertextSelection {

namespace {

constexpr char32_t embeddedObject = U'\uFFFC';

class Expansion
{
public:
    explicit Expansion(Source &source)
        : m_source(source)
    {
    }

    // [start, end) of the element's text; `whole` when the element lies entirely
    // inside the selection, so none of its children is at an edge.
    bool walk(const Object &object, int start, int end, int depth, bool whole)
    {
        const std::optional<QString> text = m_source.text(object, start, end);
        if (!text)
            return false;
        // Offsets count characters (code points), not UTF-16 units.
        const int last = start + int(text->toUcs4().size()) - 1;
        int offset = start;
        int runStart = start;
        QString run;
        for (qsizetype i = 0; i < text->size(); ++i, ++offset) {
            const QChar unit = text->at(i);
            if (unit.isHighSurrogate() && i + 1 < text->size() && text->at(i + 1).isLowSurrogate()) {
                run += unit;
                run += text->at(++i);
                continue;
            }
            if (unit.unicode() != embeddedObject) {
                run += unit;
                continue;
            }
            append(run, object, runStart);
            run.clear();
            const bool edge = !whole && (offset == start || offset == last);
            if (!child(object, offset, edge, depth))
                return false;
            runStart = offset + 1;
        }
        append(run, object, runStart);
        return true;
    }

    Selected result() const { return m_selected; }

private:
    bool child(const Object &parent, int offset, bool edge, int depth)
    {
        if (++m_visited > childBudget || depth + 1 >= depthLimit)
            return false;
        const std::optional<Object> kid = m_source.embedded(parent, offset);
        if (!kid)
            return false;
        if (m_source.isPassword(*kid))
            return true;
        const bool block = m_source.isBlock(*kid);
        m_breakPending = m_breakPending || block;
        bool ok = true;
        if (!edge) {
            ok = walk(*kid, 0, -1, depth + 1, true);
        } else if (const auto range = m_source.selection(*kid); range && range->second > range->first) {
            ok = walk(*kid, range->first, range->second, depth + 1, false);
        }
        m_breakPending = m_breakPending || block;
        return ok;
    }

    // Blocks are told apart by a line break, as a copy would; nothing before the first.
    void append(const QString &run, const Object &object, int start)
    {
        if (run.isEmpty())
            return;
        if (m_breakPending && !m_selected.text.isEmpty() && !m_selected.text.endsWith(QLatin1Char('\n'))
            && !run.startsWith(QLatin1Char('\n')))
            m_selected.text += QLatin1Char('\n');
        m_breakPending = false;
        m_selected.text += run;
        m_selected.pieces << Piece{object, start, start + int(run.toUcs4().size())};
    }

    Source &m_source;
    Selected m_selected;
    int m_visited = 0;
    bool m_breakPending = false;
};

} // namespace

std::optional<Selected> expand(Source &source, const Object &object, int start, int end)
{
    if (end <= start)
        return Selected();
    Expansion expansion(source);
    if (!expansion.walk(object, start, end, 0, false))
        return std::nullopt;
    return expansion.result();
}

} // namespace HypertextSelection
