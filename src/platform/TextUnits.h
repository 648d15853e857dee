#pragma once

#include <QString>
#include <QStringView>

// Counting and cutting text the way a reader sees it. QString::size() counts
// UTF-16 units, which is wrong for emoji, combining marks and most CJK beyond
// the basic plane; rules that speak of "characters" mean user-perceived
// characters (grapheme clusters), rules that speak of "scalars" mean code points.
namespace TextUnits {

// Number of user-perceived characters (extended grapheme clusters).
qsizetype graphemeCount(const QString &text);
// The first `count` user-perceived characters.
QString graphemePrefix(const QString &text, qsizetype count);
// The last `count` user-perceived characters.
QString graphemeSuffix(const QString &text, qsizetype count);
// UTF-16 offset where the grapheme with index `graphemeIndex` starts (size() when past the end).
qsizetype graphemeOffset(const QString &text, qsizetype graphemeIndex);

// Number of Unicode scalars (code points).
qsizetype scalarCount(const QString &text);
// The first `count` Unicode scalars.
QString scalarPrefix(const QString &text, qsizetype count);

// Trim sets.
// Spaces and tabs only.
QString trimSpacesAndTabs(const QString &text);
// All Unicode white space and line breaks.
QString trimWhitespace(const QString &text);
// All Unicode white space and line breaks, at the end only.
QString trimTrailingWhitespace(const QString &text);
// All Unicode white space and line breaks, at the start only.
QString trimLeadingWhitespace(const QString &text);

// Whether a scalar is white space or a line break in the Unicode sense.
bool isWhitespaceScalar(char32_t scalar);
// Whether a scalar is a letter or a number (Unicode general categories L and N).
bool isLetterOrNumberScalar(char32_t scalar);
// Whether a scalar is a combining mark (Unicode general category M).
bool isMarkScalar(char32_t scalar);

// Calls visit(scalar, offset, width) for each Unicode scalar in order, where offset
// and width (1 or 2) locate it in UTF-16 units; a lone surrogate is a scalar of its
// own. Stops early when visit returns false.
template<typename Visit>
void forEachScalar(QStringView text, Visit &&visit)
{
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size;) {
        const QChar c = text.at(i);
        char32_t scalar = c.unicode();
        qsizetype width = 1;
        if (c.isHighSurrogate() && i + 1 < size && text.at(i + 1).isLowSurrogate()) {
            scalar = QChar::surrogateToUcs4(c, text.at(i + 1));
            width = 2;
        }
        if (!visit(scalar, i, width))
            return;
        i += width;
    }
}

} // namespace TextUnits
