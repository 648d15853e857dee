#pragma once

#include <QString>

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

} // namespace TextUnits
