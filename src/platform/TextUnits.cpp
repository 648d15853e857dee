/*
 * Counts, cuts and trims text by grapheme clusters or Unicode scalars, where QString itself works
 * in UTF-16 units. The grapheme functions walk QTextBoundaryFinder from the start of the text, and
 * the scalar functions pair surrogates by hand. Every trim goes through one template that takes a
 * test for the scalars to drop. Positions stay UTF-16 offsets, so they fit left() and mid().
 */
#include "platform/TextUnits.h"

#include <QChar>
#include <QStringView>
#include <QTextBoundaryFinder>

namespace TextUnits {

qsizetype graphemeCount(const QString &text)
{
    if (text.isEmpty())
        return 0;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype count = 0;
    // The finder starts at 0, so each boundary it reports closes one cluster: "e" followed by
    // U+0301 counts as 1.
    while (finder.toNextBoundary() != -1)
        ++count;
    return count;
}

// UTF-16 offset just after the first `graphemeIndex` clusters: for "e", U+0301, "x" and index 1 it
// is 2. Zero or less gives 0, and an index past the end gives the text's size.
qsizetype graphemeOffset(const QString &text, qsizetype graphemeIndex)
{
    if (graphemeIndex <= 0)
        return 0;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype seen = 0;
    qsizetype pos = 0;
    while ((pos = finder.toNextBoundary()) != -1) {
        if (++seen == graphemeIndex)
            return pos;
    }
    return text.size();
}

QString graphemePrefix(const QString &text, qsizetype count)
{
    if (count <= 0)
        return {};
    return text.left(graphemeOffset(text, count));
}

QString graphemeSuffix(const QString &text, qsizetype count)
{
    if (count <= 0)
        return {};
    const qsizetype total = graphemeCount(text);
    // Keeps the difference below positive. With 5 clusters and a count of 2, the cut falls after
    // the third.
    if (count >= total)
        return text;
    return text.mid(graphemeOffset(text, total - count));
}

qsizetype scalarCount(const QString &text)
{
    qsizetype count = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // A valid surrogate pair counts once and a lone surrogate also counts as one. The size
        // check comes first because a high surrogate may be the last unit.
        if (QChar::isHighSurrogate(text.at(i).unicode()) && i + 1 < text.size()
            && QChar::isLowSurrogate(text.at(i + 1).unicode()))
            ++i;
        ++count;
    }
    return count;
}

QString scalarPrefix(const QString &text, qsizetype count)
{
    qsizetype i = 0;
    qsizetype seen = 0;
    // Steps over whole pairs, so the cut never splits one; a count beyond the end returns the
    // whole text.
    while (i < text.size() && seen < count) {
        if (QChar::isHighSurrogate(text.at(i).unicode()) && i + 1 < text.size()
            && QChar::isLowSurrogate(text.at(i + 1).unicode()))
            ++i;
        ++i;
        ++seen;
    }
    return text.left(i);
}

bool isWhitespaceScalar(char32_t scalar)
{
    // QChar::isSpace covers Unicode Zs/Zl/Zp and the ASCII controls \t..\r, U+0085.
    return QChar::isSpace(scalar);
}

// Combining marks are not included; a caller that wants an accent kept with its letter has to ask
// isMarkScalar as well.
bool isLetterOrNumberScalar(char32_t scalar)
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

bool isMarkScalar(char32_t scalar)
{
    const QChar::Category category = QChar::category(scalar);
    return category == QChar::Mark_NonSpacing || category == QChar::Mark_SpacingCombining
        || category == QChar::Mark_Enclosing;
}

namespace {

// Length in UTF-16 units of the scalar that ends just before `end`.
qsizetype scalarBefore(const QString &text, qsizetype end, char32_t *scalar)
{
    // Needs `end` to be at least 1, which trimBy ensures by calling only while end > start.
    const char16_t low = text.at(end - 1).unicode();
    if (QChar::isLowSurrogate(low) && end >= 2 && QChar::isHighSurrogate(text.at(end - 2).unicode())) {
        *scalar = QChar::surrogateToUcs4(text.at(end - 2).unicode(), low);
        return 2;
    }
    *scalar = low;
    return 1;
}

qsizetype scalarAt(const QString &text, qsizetype pos, char32_t *scalar)
{
    const char16_t high = text.at(pos).unicode();
    if (QChar::isHighSurrogate(high) && pos + 1 < text.size() && QChar::isLowSurrogate(text.at(pos + 1).unicode())) {
        *scalar = QChar::surrogateToUcs4(high, text.at(pos + 1).unicode());
        return 2;
    }
    *scalar = high;
    return 1;
}

// "  ab " trimmed on both sides moves start to 2 and end to 4, leaving mid(2, 2). Stepping by
// scalar means `pred` sees a whole character, never half a pair.
template <typename Pred>
QString trimBy(const QString &text, bool leading, bool trailing, Pred pred)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    char32_t scalar = 0;
    if (leading) {
        while (start < end) {
            const qsizetype len = scalarAt(text, start, &scalar);
            if (!pred(scalar))
                break;
            start += len;
        }
    }
    if (trailing) {
        // Stops at `start`, so text made up only of dropped scalars ends as an empty string and
        // the two ends cannot cross.
        while (end > start) {
            const qsizetype len = scalarBefore(text, end, &scalar);
            if (!pred(scalar))
                break;
            end -= len;
        }
    }
    if (start == 0 && end == text.size())
        return text;
    return text.mid(start, end - start);
}

} // namespace

QString trimSpacesAndTabs(const QString &text)
{
    // Line breaks are kept, unlike in trimWhitespace.
    return trimBy(text, true, true, [](char32_t c) { return c == U' ' || c == U'\t'; });
}

QString trimWhitespace(const QString &text)
{
    return trimBy(text, true, true, isWhitespaceScalar);
}

QString trimTrailingWhitespace(const QString &text)
{
    return trimBy(text, false, true, isWhitespaceScalar);
}

QString trimLeadingWhitespace(const QString &text)
{
    return trimBy(text, true, false, isWhitespaceScalar);
}

} // namespace TextUnits
