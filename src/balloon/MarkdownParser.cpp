/*
 * Turns text into blocks in one forward pass over its lines. The entry points make views of the
 * lines and hand them to parseLines, which tries the block forms in a fixed order and gathers
 * whatever matches none into a pending paragraph. Quotes and lists collect their inner lines as
 * further views and go back into parseLines one depth deeper. The views point into the caller's
 * text, which must stay alive and unchanged during the call; the finished blocks hold strings of
 * their own, and nothing is remembered between calls.
 */
#include "balloon/MarkdownParser.h"

#include "balloon/CharacterClass.h"

#include <algorithm>
#include <span>

namespace MarkdownParser {

namespace {

using CharacterClass::continuesAt;
using CharacterClass::isCharAt;
using Lines = std::span<const QStringView>;

// A list marker whose content still points into its line.
struct Marker
{
    int indent = 0;
    bool ordered = false;
    int number = 1;
    int contentColumn = 0;
    QStringView content;
};

// Space separators all lie in the basic plane, so one UTF-16 unit decides.
bool isStripSpace(char16_t unit)
{
    // Among ASCII units only space and tab count, so a line holding just a lone "\r" is not blank.
    if (unit < 0x80)
        return unit == ' ' || unit == '\t';
    return !QChar::isSurrogate(unit) && CharacterClass::isSpaceSeparator(unit);
}

bool containsChar(QStringView text, char16_t ch)
{
    qsizetype from = 0;
    while (true) {
        const qsizetype at = text.indexOf(QChar(ch), from);
        if (at < 0)
            return false;
        // A match that carries a mark is passed over and the search goes on behind it, so a marked
        // "|" does not hide a plain one later in the line.
        if (!continuesAt(text, at + 1))
            return true;
        from = at + 1;
    }
}

// Width of the leading spaces and tabs, and where they end.
int leadingIndent(QStringView line, qsizetype *end)
{
    // A tab adds a flat four wherever it stands, without tab stops: a space and then a tab give 5.
    int width = 0;
    qsizetype i = 0;
    for (; i < line.size(); ++i) {
        if (isCharAt(line, i, u' '))
            width += 1;
        else if (isCharAt(line, i, u'\t'))
            width += 4;
        else
            break;
    }
    *end = i;
    return width;
}

QString joinLines(const QList<QStringView> &lines)
{
    // Only the gaps between lines get a "\n", so three lines need two; the test for an empty list
    // keeps the length from becoming -1.
    qsizetype length = lines.isEmpty() ? 0 : lines.size() - 1;
    for (const QStringView line : lines)
        length += line.size();
    QString joined;
    joined.reserve(length);
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (i > 0)
            joined.append(u'\n');
        joined.append(lines[i]);
    }
    return joined;
}

// Needs the raw line, because the indent decides later whether a marker continues a list or nests
// in an item. The content is a view and lives only as long as the line's text.
std::optional<Marker> markerOf(QStringView line)
{
    qsizetype pos = 0;
    const int indent = leadingIndent(line, &pos);
    if (pos >= line.size())
        return std::nullopt;
    const qsizetype n = line.size();

    const char16_t first = line[pos].unicode();
    if ((first == u'-' || first == u'*' || first == u'+') && !continuesAt(line, pos + 1)) {
        // A marker that ends the line is an item without text so far. Otherwise a space must
        // follow, so neither "-x" nor "---" is a bullet.
        if (pos + 1 == n)
            return Marker{indent, false, 1, indent + 2, QStringView()};
        if (isCharAt(line, pos + 1, u' '))
            return Marker{indent, false, 1, indent + 2, line.sliced(pos + 2)};
        return std::nullopt;
    }

    // One to nine numeric characters, then "." or ")".
    int digits = 0;
    bool asciiDecimal = true;
    int value = 0;
    qsizetype p = pos;
    while (p < n) {
        qsizetype units = 0;
        const char32_t scalar = CharacterClass::scalarAt(line, p, &units);
        if (!CharacterClass::isNumeric(scalar))
            break;
        // Nine digits give at most 999999999, which still fits an int; a tenth makes the line
        // ordinary text.
        if (++digits > 9)
            return std::nullopt;
        p += units;
        if (scalar >= '0' && scalar <= '9')
            value = value * 10 + int(scalar - '0');
        else
            asciiDecimal = false;
        // Marks on a digit belong to that digit: they add nothing to the count, but the numeral no
        // longer has a plain decimal value and the item is numbered 1.
        while (p < n && continuesAt(line, p)) {
            asciiDecimal = false;
            CharacterClass::scalarAt(line, p, &units);
            p += units;
        }
    }
    if (digits == 0 || !(isCharAt(line, p, u'.') || isCharAt(line, p, u')')))
        return std::nullopt;
    const int number = asciiDecimal ? value : 1;
    // One column for each digit, one for the "." or ")" and one for the space: "  12. x" has
    // indent 2 and two digits, so its text begins at column 6.
    const int column = indent + digits + 2;
    if (p + 1 == n)
        return Marker{indent, true, number, column, QStringView()};
    if (isCharAt(line, p + 1, u' '))
        return Marker{indent, true, number, column, line.sliced(p + 2)};
    return std::nullopt;
}

// A closing line: only the fence character, at least as many as opened.
bool closesFence(QStringView stripped, const Fence &opening)
{
    // An opening run has at least three characters, so a blank line fails here. "~~~~" closes
    // "~~~", while "~~~ x" does not, since any other unit rejects the line.
    if (stripped.size() < opening.length)
        return false;
    const char16_t ch = opening.character.unicode();
    for (qsizetype i = 0; i < stripped.size(); ++i) {
        if (stripped[i].unicode() != ch)
            return false;
    }
    return true;
}

QList<MDBlock> parseLines(Lines lines, int depth, QList<qsizetype> *starts = nullptr);

// Sorts the lines after the marker into one line list per item, then parses each list on its own.
// The line at `at` is not read again: its content comes from `first`. The returned index is at
// least at + 1, so the caller's loop moves on.
std::pair<MDBlock, qsizetype> parseListAt(Lines lines, qsizetype at, const Marker &first, int depth)
{
    const bool ordered = first.ordered;
    const int base = first.indent;
    const qsizetype n = qsizetype(lines.size());

    QList<QList<QStringView>> itemLines;
    QList<QStringView> current{first.content};
    int column = first.contentColumn;
    const auto indentedEnough = [&](QStringView line) {
        qsizetype end = 0;
        // The smaller limit decides. After "10. a" the text column is 4, but a line indented by 2
        // already belongs to the item. Both lambdas share `column`, so the limit follows the
        // current item.
        return leadingIndent(line, &end) >= std::min(base + 2, column);
    };
    const auto startItem = [&](const Marker &marker) {
        // The finished item has to be stored before `current` is replaced by the new one's first
        // line.
        itemLines.append(std::move(current));
        current = QList<QStringView>{marker.content};
        column = marker.contentColumn;
    };

    qsizetype i = at + 1;
    while (i < n) {
        const QStringView line = lines[i];
        const QStringView stripped = strip(line);

        if (stripped.isEmpty()) {
            // The whole run of blank lines is looked past once: every blank line of the
            // run would find the same next line and make the same decision.
            qsizetype next = i + 1;
            while (next < n && strip(lines[next]).isEmpty())
                ++next;
            // Blank lines at the end belong to no item; i stays on the first of them and the
            // caller goes on from there.
            if (next == n)
                break;
            if (indentedEnough(lines[next])) {
                // The blank lines are kept as empty lines, so the item's text before and after
                // them becomes separate blocks. The indented line itself is handled in the next
                // round.
                for (; i < next; ++i)
                    current.append(QStringView());
                continue;
            }
            const std::optional<Marker> marker = markerOf(lines[next]);
            // Blank lines between two items are dropped. A marker may sit one column deeper than
            // the first and still be a sibling; from base + 2 on it counts as item content.
            if (marker && marker->indent <= base + 1 && marker->ordered == ordered) {
                startItem(*marker);
                i = next + 1;
                continue;
            }
            break;
        }

        if (const std::optional<Marker> marker = markerOf(line); marker && marker->indent <= base + 1) {
            // A change between bullets and numbers ends the list here, and the caller starts a new
            // one on this same line.
            if (marker->ordered != ordered)
                break;
            startItem(*marker);
            ++i;
            continue;
        }

        if (indentedEnough(line)) {
            // Takes off at most the item's text column, so a deeper indent survives and nested
            // markers are seen as such when the item is parsed.
            current.append(removeIndent(line, column));
            ++i;
            continue;
        }

        // Without enough indent, a line that opens a fence, heading, rule or quote ends the list;
        // other text still continues the item.
        if (fence(line) || heading(stripped) || isRule(stripped) || isCharAt(stripped, 0, u'>'))
            break;
        current.append(stripped);  // lazy continuation
        ++i;
    }
    // The last item has no following marker to store it.
    itemLines.append(std::move(current));

    QList<QList<MDBlock>> items;
    items.reserve(itemLines.size());
    // An item without text holds one empty line and yields an empty block list, so it still counts
    // as an item.
    for (const QList<QStringView> &item : std::as_const(itemLines))
        items.append(parseLines(Lines(item.constData(), size_t(item.size())), depth + 1));
    return {MDBlock::list(ordered, first.number, std::move(items)), i};
}

// `starts`, when given, receives the line on which each block begins.
QList<MDBlock> parseLines(Lines lines, int depth, QList<qsizetype> *starts)
{
    QList<MDBlock> blocks;
    QList<QStringView> pending;
    qsizetype pendingFrom = 0;
    const auto closeParagraph = [&] {
        if (!pending.isEmpty()) {
            // Each start is appended together with its block, so `starts` and `blocks` keep the
            // same length and order.
            if (starts)
                starts->append(pendingFrom);
            blocks.append(MDBlock::paragraph(joinLines(pending)));
            pending.clear();
        }
    };
    // A block other than a paragraph begins on line `at`.
    const auto begin = [&](qsizetype at) {
        // The paragraph goes first: its block and start line precede those of the block that
        // begins here.
        closeParagraph();
        if (starts)
            starts->append(at);
    };

    const qsizetype n = qsizetype(lines.size());
    qsizetype i = 0;
    while (i < n) {
        const QStringView raw = lines[i];

        // Tested first and on the raw line, since stripping would hide an indent of 4 or more,
        // which rules a fence out.
        if (const std::optional<Fence> opening = fence(raw)) {
            begin(i);
            QList<QStringView> content;
            bool closed = false;
            qsizetype j = i + 1;
            while (j < n) {
                if (closesFence(strip(lines[j]), *opening)) {
                    closed = true;
                    ++j;
                    break;
                }
                // A fence indented by 2 takes up to two columns off each content line, so the code
                // keeps its own relative indent.
                content.append(removeIndent(lines[j], opening->indent));
                ++j;
            }
            // Without a closing line the loop has consumed every remaining line, and the block is
            // marked open.
            if (opening->language == QLatin1String("motion"))
                blocks.append(MDBlock::motion(joinLines(content), !closed));
            else
                blocks.append(MDBlock::codeBlock(opening->language, joinLines(content), !closed));
            i = j;
            continue;
        }

        const QStringView stripped = strip(raw);
        if (stripped.isEmpty()) {
            closeParagraph();
            ++i;
            continue;
        }

        if (std::optional<MDBlock> title = heading(stripped)) {
            begin(i);
            blocks.append(std::move(*title));
            ++i;
            continue;
        }

        // Has to come before the list test, because "- - -" would also pass as a bullet.
        if (isRule(stripped)) {
            begin(i);
            blocks.append(MDBlock::rule());
            ++i;
            continue;
        }

        // The depth limits here and on lists bound the recursion. Deeper ">" lines fall through
        // and can end up as paragraph text.
        if (depth < 4 && isCharAt(stripped, 0, u'>')) {
            begin(i);
            QList<QStringView> inner;
            qsizetype j = i;
            while (j < n) {
                QStringView text = strip(lines[j]);
                // A quote ends at the first line without ">"; unlike a list, it takes no unmarked
                // text lines.
                if (!isCharAt(text, 0, u'>'))
                    break;
                text = text.sliced(1);
                if (isCharAt(text, 0, u' '))
                    text = text.sliced(1);
                inner.append(text);
                ++j;
            }
            blocks.append(MDBlock::quote(parseLines(Lines(inner.constData(), size_t(inner.size())), depth + 1)));
            i = j;
            continue;
        }

        if (depth <= 5) {
            if (const std::optional<Marker> marker = markerOf(raw)) {
                begin(i);
                auto [list, next] = parseListAt(lines, i, *marker, depth);
                blocks.append(std::move(list));
                i = next;
                continue;
            }
        }

        // A header is recognised only with its delimiter row below it. While it is the last line
        // it stays paragraph text, so the next line can still change its block.
        if (i + 1 < n && containsChar(stripped, u'|') && isTableDelimiter(lines[i + 1])) {
            begin(i);
            QStringList header = tableCells(stripped);
            QList<QStringList> rows;
            qsizetype j = i + 2;
            while (j < n) {
                const QStringView row = strip(lines[j]);
                if (row.isEmpty() || !containsChar(row, u'|'))
                    break;
                rows.append(tableCells(row));
                ++j;
            }
            blocks.append(MDBlock::table(std::move(header), std::move(rows)));
            i = j;
            continue;
        }

        // Remembers the first line only; closeParagraph reports it once the paragraph ends.
        if (pending.isEmpty())
            pendingFrom = i;
        pending.append(stripped);
        ++i;
    }
    // The text may end inside a paragraph, which no later line would close.
    closeParagraph();
    return blocks;
}

// Borrows from the strings in `lines`, which must outlive the views.
QList<QStringView> viewsOf(const QStringList &lines)
{
    QList<QStringView> views;
    views.reserve(lines.size());
    for (const QString &line : lines)
        views.append(line);
    return views;
}

QList<QStringView> splitViews(QStringView text)
{
    QList<QStringView> lines;
    qsizetype start = 0;
    while (true) {
        const qsizetype feed = text.indexOf(u'\n', start);
        if (feed < 0) {
            lines.append(text.sliced(start));
            return lines;
        }
        qsizetype end = feed;
        // Only the "\r" directly before the feed goes. The test against `start` avoids reading in
        // front of the text when it begins with "\n".
        if (end > start && text[end - 1] == u'\r')
            --end;
        lines.append(text.sliced(start, end - start));
        start = feed + 1;
    }
}

} // namespace

QStringList splitLines(const QString &text)
{
    QStringList lines;
    for (const QStringView line : splitViews(text))
        lines.append(line.toString());
    return lines;
}

QList<MDBlock> parse(const QStringList &lines, int depth)
{
    const QList<QStringView> views = viewsOf(lines);
    return parseLines(Lines(views.constData(), size_t(views.size())), depth);
}

QList<MDBlock> parseText(const QString &text)
{
    const QList<QStringView> views = splitViews(text);
    return parseLines(Lines(views.constData(), size_t(views.size())), 0);
}

QList<MDBlock> parseTextFrom(QStringView text, qsizetype from, QList<qsizetype> *blockStarts)
{
    const QList<QStringView> views = splitViews(text.sliced(from));
    QList<qsizetype> lines;
    QList<MDBlock> blocks = parseLines(Lines(views.constData(), size_t(views.size())), 0, &lines);
    for (const qsizetype line : std::as_const(lines))
        blockStarts->append(qsizetype(views[line].data() - text.data()));
    return blocks;
}

std::optional<Fence> fence(QStringView line)
{
    qsizetype pos = 0;
    const int indent = leadingIndent(line, &pos);
    // A leading tab counts 4, so a line indented by a tab opens no fence.
    if (indent > 3 || pos >= line.size())
        return std::nullopt;
    const char16_t ch = line[pos].unicode();
    if (ch != u'`' && ch != u'~')
        return std::nullopt;
    qsizetype end = pos;
    while (end < line.size() && line[end].unicode() == ch)
        ++end;
    if (continuesAt(line, end))
        --end;  // the last one carries a mark: it is another character
    const int length = int(end - pos);
    if (length < 3)
        return std::nullopt;

    const QStringView info = strip(line.sliced(end));
    // Text such as "```x```" on one line is inline code, not an opening fence. Tildes have no such
    // limit.
    if (ch == u'`' && containsChar(info, u'`'))
        return std::nullopt;

    Fence result;
    result.indent = indent;
    result.character = QChar(ch);
    result.length = length;
    if (!info.isEmpty()) {
        // "```Motion loop" gives the language "motion", which is the spelling parseLines compares
        // with.
        const qsizetype space = info.indexOf(u' ');
        result.language = (space < 0 ? info : info.first(space)).toString().toLower();
    }
    return result;
}

std::optional<MDBlock> heading(QStringView stripped)
{
    int level = 0;
    while (level < stripped.size() && stripped[level] == u'#')
        ++level;
    // "#Title" lacks the space and seven "#" are too many; both remain ordinary text.
    if (level < 1 || level > 6 || !isCharAt(stripped, level, u' '))
        return std::nullopt;
    QStringView text = strip(stripped.sliced(level));
    // A closing run is dropped and the space before it stripped: "## Title ##" becomes level 2
    // with "Title".
    while (text.endsWith(u'#'))
        text.chop(1);
    return MDBlock::heading(level, strip(text).toString());
}

bool isRule(QStringView stripped)
{
    char16_t first = 0;
    int count = 0;
    for (const QChar c : stripped) {
        const char16_t unit = c.unicode();
        // Spaces between the characters are ignored, so "- - -" counts three and is a rule; "--"
        // is too short and "-*-" mixes characters.
        if (unit == u' ')
            continue;
        if (count == 0) {
            if (unit != u'-' && unit != u'*' && unit != u'_')
                return false;
            first = unit;
        } else if (unit != first) {
            return false;
        }
        ++count;
    }
    return count >= 3;
}

std::optional<ListMarker> listMarker(QStringView line)
{
    const std::optional<Marker> marker = markerOf(line);
    if (!marker)
        return std::nullopt;
    // The content is copied, so the result does not depend on the line's storage.
    return ListMarker{marker->indent, marker->ordered, marker->number, marker->contentColumn,
                      marker->content.toString()};
}

std::pair<MDBlock, qsizetype> parseList(const QStringList &lines, qsizetype at, const ListMarker &marker, int depth)
{
    const QList<QStringView> views = viewsOf(lines);
    // Borrows the content from `marker`, which outlives the parse below.
    const Marker first{marker.indent, marker.ordered, marker.number, marker.contentColumn, marker.content};
    return parseListAt(Lines(views.constData(), size_t(views.size())), at, first, depth);
}

bool isTableDelimiter(QStringView line)
{
    const QStringView stripped = strip(line);
    bool dash = false;
    bool pipeOrColon = false;
    for (const QChar c : stripped) {
        switch (c.unicode()) {
        case u'-':
            dash = true;
            break;
        case u'|':
        case u':':
            pipeOrColon = true;
            break;
        case u' ':
            break;
        default:
            return false;
        }
    }
    // A dash alone is not enough, so "---" under a line with a pipe stays a rule; "--|--" and
    // ":--" pass.
    return dash && pipeOrColon;
}

QStringList tableCells(QStringView stripped)
{
    QStringView rest = stripped;
    // One outer pipe on each side is a border, not a separator: "| a | b |" gives "a" and "b",
    // while "a||b" keeps its empty middle cell.
    if (isCharAt(rest, 0, u'|'))
        rest = rest.sliced(1);
    if (rest.endsWith(u'|'))
        rest.chop(1);
    QStringList cells;
    qsizetype start = 0;
    for (qsizetype i = 0; i < rest.size(); ++i) {
        if (isCharAt(rest, i, u'|')) {
            cells.append(strip(rest.sliced(start, i - start)).toString());
            start = i + 1;
        }
    }
    // The text after the last separator is a cell too, so even an empty line yields one.
    cells.append(strip(rest.sliced(start)).toString());
    return cells;
}

int indentWidth(QStringView line)
{
    qsizetype end = 0;
    return leadingIndent(line, &end);
}

QStringView removeIndent(QStringView line, int columns)
{
    int dropped = 0;
    qsizetype i = 0;
    // Stops at the first other character, so a line with less indent loses only what it has. A tab
    // may overshoot: asked for 2 columns, it still goes whole and removes 4.
    while (dropped < columns && i < line.size()) {
        if (isCharAt(line, i, u' '))
            dropped += 1;
        else if (isCharAt(line, i, u'\t'))
            dropped += 4;
        else
            break;
        ++i;
    }
    return line.sliced(i);
}

QStringView strip(QStringView text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && isStripSpace(text[start].unicode()))
        ++start;
    // `end` stops at `start`, so a line of spaces gives an empty view.
    while (end > start && isStripSpace(text[end - 1].unicode()))
        --end;
    return text.sliced(start, end - start);
}

} // namespace MarkdownParser
