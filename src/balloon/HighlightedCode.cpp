/*
 * Turns the coloured runs into text layout formats and looks up the colour at one position.
 */
#include "balloon/HighlightedCode.h"

#include <QTextCharFormat>

#include <algorithm>

QList<QTextLayout::FormatRange> HighlightedCode::formats() const
{
    QList<QTextLayout::FormatRange> out;
    out.reserve(runs.size());
    for (const Run &run : runs) {
        QTextLayout::FormatRange range;
        range.start = run.start;
        range.length = run.length;
        range.format.setForeground(run.color());
        out.append(range);
    }
    return out;
}

QColor HighlightedCode::colorAt(qsizetype position) const
{
    // Finds the first run starting after the position, so the run before it is the only candidate.
    // The binary search needs runs sorted by start.
    const auto it = std::upper_bound(runs.cbegin(), runs.cend(), position,
                                     [](qsizetype pos, const Run &run) { return pos < run.start; });
    if (it == runs.cbegin())
        return {};
    const Run &run = *(it - 1);
    // The end is exclusive: a run with start 4 and length 2 covers 4 and 5.
    return position < run.start + run.length ? run.color() : QColor();
}
