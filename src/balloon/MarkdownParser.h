#pragma once

#include "balloon/MDBlock.h"

#include <QChar>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>
#include <utility>

// The block grammar of answers: a small line-based parser of its own, not
// CommonMark. Answers stream in and are parsed again from the start at every
// redraw, so it never fails, never rejects input, turns a half-written structure
// into the block its lines make so far, and only ever looks forward.
//
// Block texts keep their inline Markdown; the views format it when they draw.
//
// "Stripped" means without leading and trailing tabs and Unicode space
// separators (a no-break space counts, line ends do not). Structural characters
// ("#", "-", "|", fence characters, …) count only as whole user-perceived
// characters: a "-" carrying a combining mark is not a bullet.
namespace MarkdownParser {

// An opening code fence.
struct Fence
{
    int indent = 0;                   // columns before the fence, 0 to 3
    QChar character;                  // '`' or '~'
    int length = 0;                   // fence characters in the opening run, at least 3
    std::optional<QString> language;  // first word of the info string, lower-cased

    friend bool operator==(const Fence &, const Fence &) = default;
};

// A list item marker.
struct ListMarker
{
    int indent = 0;         // columns before the marker
    bool ordered = false;
    int number = 1;         // 1 for bullets and for numerals that are not ASCII decimal
    int contentColumn = 0;  // column where the item's text begins
    QString content;        // the marker line after the marker and one space

    friend bool operator==(const ListMarker &, const ListMarker &) = default;
};

// The caller's cut into lines: every "\r\n" becomes "\n", then the text is split
// at every "\n" (an empty text is one empty line; a lone "\r" stays in its line).
QStringList splitLines(const QString &text);

// Parses lines into blocks; `depth` is 0 at the top and one more for the content
// of each quote or list item (quotes stop nesting at 4, lists at 6).
QList<MDBlock> parse(const QStringList &lines, int depth = 0);
// splitLines() and parse() at depth 0 in one step, without copying the lines.
QList<MDBlock> parseText(const QString &text);
// parseText() of the part of `text` from `from` on (the start of a line), as if it
// began there; appends to `blockStarts` where in `text` each block's first line starts.
QList<MDBlock> parseTextFrom(QStringView text, qsizetype from, QList<qsizetype> *blockStarts);

// The fence a raw line opens, if any.
std::optional<Fence> fence(QStringView line);
// The heading block of a stripped line, if it is one.
std::optional<MDBlock> heading(QStringView stripped);
// Whether a stripped line is a thematic break.
bool isRule(QStringView stripped);
// The list marker of a raw line, if any.
std::optional<ListMarker> listMarker(QStringView line);
// The list that begins with `marker` found on line `at`, and the index of the first line after it.
std::pair<MDBlock, qsizetype> parseList(const QStringList &lines, qsizetype at, const ListMarker &marker,
                                        int depth);
// Whether a raw line is a table's delimiter row.
bool isTableDelimiter(QStringView line);
// The cells of a stripped table line.
QStringList tableCells(QStringView stripped);

// Leading spaces count one column, leading tabs four.
int indentWidth(QStringView line);
// Drops leading spaces and tabs while fewer than `columns` columns are gone; a tab goes whole.
QStringView removeIndent(QStringView line, int columns);
// Without leading and trailing tabs and Unicode space separators.
QStringView strip(QStringView text);

} // namespace MarkdownParser
