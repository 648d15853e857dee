/*
 * Checks the parser that turns an answer's markdown into a list of MDBlock, and the incremental
 * parser that must give the same list while the text grows. The largest table compares parseText
 * with a compact outline string, and smaller ones call the helpers for lines, fences, list
 * markers, indentation and table cells directly. Later cases replay whole answers as growing
 * prefixes, with a full parse as the reference for IncrementalMarkdown. Some of those answers are
 * read from a fixture directory at run time.
 */
#include "balloon/IncrementalMarkdown.h"
#include "balloon/MarkdownParser.h"

#include "MarkdownOutline.h"

#include <QDir>
#include <QFile>
#include <QTest>

#include <functional>

using namespace MarkdownParser;

namespace {

// Every text a block holds, so a test can check that all of it came from the input.
void collectTexts(const QList<MDBlock> &blocks, QStringList *out)
{
    for (const MDBlock &block : blocks) {
        switch (block.kind) {
        case MDBlock::Kind::Heading:
            *out << block.text;
            break;
        // Lines are added one at a time because the joined text need not occur in the input. Two
        // lines that are each indented by two spaces lose that indentation, so the input holds a
        // and b but not a, line feed, b.
        case MDBlock::Kind::Paragraph:
            *out << block.text.split(QLatin1Char('\n'));
            break;
        // Split for the same reason, since an indented fence takes its indentation off each
        // content line. The language is stored in lower case, so the caller has to compare without
        // regard to case.
        case MDBlock::Kind::Code:
            *out << block.code.split(QLatin1Char('\n'));
            if (block.language)
                *out << *block.language;
            break;
        case MDBlock::Kind::Motion:
            *out << block.html.split(QLatin1Char('\n'));
            break;
        // Quotes and lists hold blocks rather than text of their own, so the texts are found by
        // recursion.
        case MDBlock::Kind::Quote:
            collectTexts(block.blocks, out);
            break;
        case MDBlock::Kind::List:
            for (const QList<MDBlock> &item : block.items)
                collectTexts(item, out);
            break;
        case MDBlock::Kind::Table:
            *out << block.header;
            for (const QStringList &row : block.rows)
                *out << row;
            break;
        case MDBlock::Kind::Rule:
            break;
        }
    }
}

// Deepest nesting of quotes and lists, counted separately.
void nesting(const QList<MDBlock> &blocks, int quotes, int lists, int *maxQuotes, int *maxLists)
{
    // The current depths go down by value and the maxima come back through the pointers, which the
    // caller must set to zero first. A quote in a list in a quote gives 2 for quotes and 1 for
    // lists.
    for (const MDBlock &block : blocks) {
        if (block.kind == MDBlock::Kind::Quote) {
            *maxQuotes = std::max(*maxQuotes, quotes + 1);
            nesting(block.blocks, quotes + 1, lists, maxQuotes, maxLists);
        } else if (block.kind == MDBlock::Kind::List) {
            *maxLists = std::max(*maxLists, lists + 1);
            for (const QList<MDBlock> &item : block.items)
                nesting(item, quotes, lists + 1, maxQuotes, maxLists);
        }
    }
}

QStringList answerFixtures()
{
    const QDir dir(QStringLiteral(BRINDLARK_TEST_DATA_DIR "/fixtures/answers"));
    QStringList texts;
    // Sorting by name keeps the order stable, and realAnswersParseAsWritten relies on which answer
    // comes first. A file that cannot be opened is left out silently, so callers that need answers
    // check the count.
    for (const QString &name : dir.entryList({QStringLiteral("*.md")}, QDir::Files, QDir::Name)) {
        QFile file(dir.filePath(name));
        if (file.open(QIODevice::ReadOnly))
            texts << QString::fromUtf8(file.readAll());
    }
    return texts;
}

} // namespace

class TestMarkdownParser : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Each row gives markdown and its outline. Semicolons separate blocks, a bullet starts a list
    // item and ⏎ stands for a line feed. Code[-,open] is a fence with no language that has not
    // been closed, OL3 is an ordered list starting at 3, and Table[a,b]{1} has two header cells
    // and one row with one cell.
    void blocks_data()
    {
        QTest::addColumn<QString>("markdown");
        QTest::addColumn<QString>("expected");

        // Empty and blank input.
        QTest::newRow("empty text") << "" << "";
        QTest::newRow("only blank lines") << "\n  \n\t\n\u00A0" << "";

        // Code fences.
        QTest::newRow("open fence holds every later line")
            << "```\ncode\n\n# not a heading\n- not a list" << "Code[-,open]:code⏎⏎# not a heading⏎- not a list";
        QTest::newRow("closed fence, then text parses normally") << "```\nx\n```\n# h" << "Code[-]:x ; H1:h";
        QTest::newRow("two backticks are a paragraph") << "``\nx" << "P:``⏎x";
        QTest::newRow("two backticks inside a fence are content") << "```\n``\n```" << "Code[-]:``";
        QTest::newRow("a longer run closes") << "```\nx\n````\ny" << "Code[-]:x ; P:y";
        // The closing run must be at least as long as the opening one, so a block opened with four
        // backticks can hold a line of three.
        QTest::newRow("a shorter run does not close") << "````\nx\n```" << "Code[-,open]:x⏎```";
        QTest::newRow("tildes do not close backticks") << "```\nx\n~~~" << "Code[-,open]:x⏎~~~";
        QTest::newRow("text after the run does not close") << "```\nx\n``` x" << "Code[-,open]:x⏎``` x";
        // Eight spaces are fine before a closing run, while an opening one with four is no fence,
        // as a row further down shows.
        QTest::newRow("closing line may be indented any amount") << "```\nx\n        ```  " << "Code[-]:x";
        QTest::newRow("empty block") << "```\n```" << "Code[-]:";
        QTest::newRow("language is lower-cased") << "```JSON\n{}\n```" << "Code[json]:{}";
        QTest::newRow("language is the first word") << "```  Swift  more words\nx\n```" << "Code[swift]:x";
        // Since a tab does not end the first word, it becomes part of the language.
        QTest::newRow("words split at spaces only") << "```c\tx\ny" << "Code[c\tx,open]:y";
        QTest::newRow("motion fence") << "```motion\n<p>\n```" << "Motion[]:<p>";
        QTest::newRow("motion in capitals with more words, still open") << "```Motion please\n<p>"
                                                                          << "Motion[open]:<p>";
        QTest::newRow("motion is a whole first word") << "```motions\nx\n```" << "Code[motions]:x";
        // Another backtick later in the line means that it may be inline code, so no fence opens.
        // Tildes have no such double use, as the next row shows.
        QTest::newRow("backtick in a backtick info string: no fence") << "```a`b\nx" << "P:```a`b⏎x";
        QTest::newRow("backtick in a tilde info string: fence") << "~~~a`b\nx\n~~~" << "Code[a`b]:x";
        // The fence is indented by two, so up to two columns come off each content line: four
        // spaces leave two, one space leaves none, and a tab goes whole although it counts for
        // four.
        QTest::newRow("indented fence removes that much from content")
            << "  ```\n    x\n y\n\tz\n  ```" << "Code[-]:  x⏎y⏎z";
        QTest::newRow("four spaces: no fence") << "    ```\nx" << "P:```⏎x";
        QTest::newRow("tab: no fence") << "\t```\nx" << "P:```⏎x";
        QTest::newRow("fence interrupts a paragraph") << "a\n```\nb\n```" << "P:a ; Code[-]:b";
        // The mark joins the second backtick to form a different character, so the run ends before
        // it reaches three.
        QTest::newRow("a run ending in a combining mark is shorter") << "``\u0300`\nx" << "P:``\u0300`⏎x";

        // Headings.
        QTest::newRow("closing hashes are dropped") << "## Title ##" << "H2:Title";
        QTest::newRow("a hash glued to the text is dropped too") << "## C#" << "H2:C";
        QTest::newRow("no space after the hashes") << "#Title" << "P:#Title";
        QTest::newRow("seven hashes") << "####### x" << "P:####### x";
        QTest::newRow("six hashes") << "###### six" << "H6:six";
        QTest::newRow("a lone hash") << "#" << "P:#";
        // A heading needs a space after its hashes. A tab does not count, and neither does the end
        // of the line in the row above.
        QTest::newRow("a tab after the hashes") << "#\tx" << "P:#\tx";
        QTest::newRow("only closing hashes leave an empty heading") << "# ###" << "H1:";
        QTest::newRow("indented heading") << "   ### x" << "H3:x";
        QTest::newRow("heading interrupts a paragraph") << "a\n# b\nc" << "P:a ; H1:b ; P:c";
        // The keycap mark merges with the hash into one character, so there is no hash left to
        // open a heading.
        QTest::newRow("keycap hash is no heading") << "#\u20E3 x" << "P:#\u20E3 x";

        // Thematic breaks.
        QTest::newRow("dashes under a paragraph are a rule, not an underline") << "a\n---" << "P:a ; Rule";
        // The line also begins like a bullet item, so a rule has to be recognised before a list is
        // started.
        QTest::newRow("spaced stars are a rule, not a list") << "* * *" << "Rule";
        QTest::newRow("spaced underscores") << "_ _ _" << "Rule";
        QTest::newRow("mixed characters") << "-_-" << "P:-_-";
        QTest::newRow("two stars") << "**" << "P:**";
        // Spaces may separate the characters of a rule but tabs may not. It is no list either,
        // since a bullet needs a space after it.
        QTest::newRow("tabs stay between the characters") << "-\t-\t-" << "P:-\t-\t-";

        // Lists.
        QTest::newRow("bullet item") << "- x" << "UL{• P:x}";
        QTest::newRow("marker alone is an empty item") << "-" << "UL{• }";
        QTest::newRow("number alone is an empty item") << "1." << "OL1{• }";
        QTest::newRow("digit without delimiter") << "1" << "P:1";
        // Later numbers are ignored, so the 7 does not split the list or change its count.
        QTest::newRow("start comes from the first number") << "3. a\n7. b" << "OL3{• P:a • P:b}";
        QTest::newRow("ordered then bullet are two lists") << "1. a\n- b" << "OL1{• P:a} ; UL{• P:b}";
        QTest::newRow("both delimiters continue one list") << "1) a\n2. b" << "OL1{• P:a • P:b}";
        QTest::newRow("all bullets continue one list") << "- a\n* b\n+ c" << "UL{• P:a • P:b • P:c}";
        QTest::newRow("blank line between items") << "- a\n\n- b" << "UL{• P:a • P:b}";
        QTest::newRow("blank run between items") << "- a\n\n\n\n- b" << "UL{• P:a • P:b}";
        QTest::newRow("blank line, then unindented text ends the list") << "- a\n\ntext" << "UL{• P:a} ; P:text";
        // Two spaces reach the column where the item's content begins, so the text stays in the
        // item despite the blank line.
        QTest::newRow("blank line, then indented text continues the item") << "- a\n\n  more"
                                                                             << "UL{• P:a ; P:more}";
        QTest::newRow("blank run, then indented text continues the item") << "- a\n\n \n\n  more\n- b"
                                                                            << "UL{• P:a ; P:more • P:b}";
        QTest::newRow("blank line, then the other kind of list") << "- a\n\n1. b" << "UL{• P:a} ; OL1{• P:b}";
        QTest::newRow("blank lines at the end") << "- a\n\n\n" << "UL{• P:a}";
        QTest::newRow("nested list") << "- a\n  - b" << "UL{• P:a ; UL{• P:b}}";
        // Nesting starts at the content column, which is 2 for the first item. An indent of 1
        // falls short of it and gives a sibling, while the 2 in the row above gives a nested list.
        QTest::newRow("one column more is still a sibling") << "- a\n - b" << "UL{• P:a • P:b}";
        // There are no indented code blocks: a marker behind a tab is still a marker, just as
        // backticks behind four spaces were plain paragraph text.
        QTest::newRow("tab-indented item") << "\t- a" << "UL{• P:a}";
        QTest::newRow("lazy continuation") << "- a\nb" << "UL{• P:a⏎b}";
        QTest::newRow("heading ends the list") << "- a\n# h" << "UL{• P:a} ; H1:h";
        QTest::newRow("quote ends the list") << "- a\n> q" << "UL{• P:a} ; Quote{P:q}";
        QTest::newRow("unindented fence ends the list") << "- a\n```\nx" << "UL{• P:a} ; Code[-,open]:x";
        QTest::newRow("unindented rule ends the list") << "- a\n---" << "UL{• P:a} ; Rule";
        // Inside an open list the marker wins over the rule. The new item's content is "- -",
        // which parses as a list whose item holds a list with an empty item. Without spaces, as in
        // the row above, there is no marker and the rule ends the list.
        QTest::newRow("spaced dashes in a list start an item holding a list")
            << "- a\n- - -" << "UL{• P:a • UL{• UL{• }}}";
        QTest::newRow("fence inside an item") << "- a\n  ```\n  code\n  ```" << "UL{• P:a ; Code[-]:code}";
        // The marker and its space take four columns, so four spaces are needed to line up with
        // the item's text.
        QTest::newRow("content column follows the number's width") << "10. a\n    b" << "OL10{• P:a⏎b}";
        QTest::newRow("nine digits") << "123456789. a" << "OL123456789{• P:a}";
        // Nine digits is the longest number accepted. The largest of those, 999999999, still fits
        // a 32-bit int, which many numbers of ten digits would not.
        QTest::newRow("ten digits") << "1234567890. a" << "P:1234567890. a";
        QTest::newRow("digits without delimiter") << "12 a" << "P:12 a";
        QTest::newRow("number glued to a decimal") << "1.5 apples" << "P:1.5 apples";
        QTest::newRow("dash glued to text") << "-a" << "P:-a";
        QTest::newRow("dash with a combining mark") << "-\u0301 a" << "P:-\u0301 a";
        // Digits of other scripts make a marker, but their value is not read: this 3 starts the
        // list at 1.
        QTest::newRow("Arabic-Indic digits count, start at 1") << "\u0663. a" << "OL1{• P:a}";
        QTest::newRow("CJK numeral counts") << "\u4E09. a" << "OL1{• P:a}";
        QTest::newRow("fullwidth digits count, start at 1") << "\uFF12\uFF13) a" << "OL1{• P:a}";
        // Eight markers give six lists, and the two left over become the text of the innermost
        // item. The limit bounds how deep nested input can take the parser, and
        // everyPrefixOfRealAnswers checks it too.
        QTest::newRow("lists nest six deep, then the marker is text")
            << "- - - - - - - - x" << "UL{• UL{• UL{• UL{• UL{• UL{• P:- - x}}}}}}";
        QTest::newRow("list inside a quote") << "> - a\n> - b" << "Quote{UL{• P:a • P:b}}";

        // Quotes.
        QTest::newRow("nested quote") << "> a\n> > b" << "Quote{P:a ; Quote{P:b}}";
        // Quotes have a limit of their own, four levels, after which the marker stays in the text.
        QTest::newRow("a fifth level is text") << "> > > > > x" << "Quote{Quote{Quote{Quote{P:> x}}}}";
        QTest::newRow("paragraph then quote") << "a\n> b" << "P:a ; Quote{P:b}";
        // A list item takes in an unmarked line that follows it, but a quote does not.
        QTest::newRow("no lazy continuation") << "> a\nb" << "Quote{P:a} ; P:b";
        QTest::newRow("no space after the marker") << ">a\n>  b" << "Quote{P:a⏎b}";
        QTest::newRow("fence inside a quote") << "> ```\n> x" << "Quote{Code[-,open]:x}";
        QTest::newRow("blank line ends a quote") << "> a\n\n> b" << "Quote{P:a} ; Quote{P:b}";

        // Tables.
        QTest::newRow("header alone") << "| a | b |" << "P:| a | b |";
        QTest::newRow("header and a lone pipe") << "| a | b |\n|" << "P:| a | b |⏎|";
        // One dash is enough to turn the paragraph into a table, so a streamed table appears as
        // soon as its delimiter row begins. The number of cells is not compared: the header has
        // two and this row one.
        QTest::newRow("delimiter begun") << "| a | b |\n|-" << "Table[a,b]{}";
        QTest::newRow("short row kept as written") << "| a | b |\n|---|---|\n| 1 |" << "Table[a,b]{1}";
        QTest::newRow("long row kept as written") << "a|b\n-|-\n1|2|3" << "Table[a,b]{1,2,3}";
        QTest::newRow("blank line ends the rows") << "| a |\n|---|\n| 1 |\n\n| 2 |" << "Table[a]{1} ; P:| 2 |";
        QTest::newRow("line without a pipe ends the rows") << "| a |\n|---|\n| 1 |\ntext" << "Table[a]{1} ; P:text";
        // A delimiter needs a pipe or a colon besides its dashes. Otherwise a line of dashes below
        // any text with a pipe in it would make a table.
        QTest::newRow("dashes alone are no delimiter") << "a | b\n--" << "P:a | b⏎--";
        QTest::newRow("a colon makes a delimiter") << "a | b\n:--" << "Table[a,b]{}";
        QTest::newRow("a tab inside the delimiter") << "a | b\n-|\t-" << "P:a | b⏎-|\t-";
        QTest::newRow("table interrupts a paragraph") << "a\n| x |\n|---|" << "P:a ; Table[x]{}";
        // Cells are split before inline markdown is considered, so the backticks do not protect
        // the pipe.
        QTest::newRow("a pipe in a code span splits") << "| `a|b` |\n|---|" << "Table[`a,b`]{}";

        // Lines and stripping.
        QTest::newRow("CRLF ends lines") << "a\r\nb" << "P:a⏎b";
        QTest::newRow("a lone CR stays in its line") << "a\rb" << "P:a␍b";
        QTest::newRow("lines are stripped of tabs and space separators")
            << "   a\u3000\n\tb\u00A0\n\u202Fc" << "P:a⏎b⏎c";
    }

    void blocks()
    {
        QFETCH(QString, markdown);
        QFETCH(QString, expected);
        const QList<MDBlock> blocks = parseText(markdown);
        // Comparing outlines rather than block lists makes a failure readable, as both strings are
        // printed.
        QCOMPARE(outline(blocks), expected);
        // The one-step form and the list form agree.
        QCOMPARE(parse(splitLines(markdown)), blocks);
    }

    void splitting_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("empty text is one empty line") << "" << QStringList{""};
        QTest::newRow("final line feed") << "a\n" << QStringList{"a", ""};
        QTest::newRow("CRLF") << "a\r\nb\r\n" << QStringList{"a", "b", ""};
        // Just the one CR directly before the line feed belongs to the line ending; an earlier one
        // is content.
        QTest::newRow("CR CR LF keeps one CR") << "a\r\r\nb" << QStringList{"a\r", "b"};
        QTest::newRow("lone CR at the end") << "a\r" << QStringList{"a\r"};
    }
    void splitting()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, lines);
        QCOMPARE(splitLines(text), lines);
    }

    void fences_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<bool>("isFence");
        QTest::addColumn<int>("indent");
        QTest::addColumn<QString>("character");
        QTest::addColumn<int>("length");
        QTest::addColumn<QString>("language");  // "-" for none

        QTest::newRow("plain") << "```" << true << 0 << "`" << 3 << "-";
        QTest::newRow("indented, long, language") << "   `````Py x" << true << 3 << "`" << 5 << "py";
        QTest::newRow("tilde") << "~~~~ sh" << true << 0 << "~" << 4 << "sh";
        QTest::newRow("trailing space separators only") << "```\u00A0" << true << 0 << "`" << 3 << "-";
        QTest::newRow("non-ASCII language lower-cased") << "```ΣΊΓΜΑ" << true << 0 << "`" << 3 << "σίγμα";
        QTest::newRow("two characters") << "``" << false << 0 << "" << 0 << "";
        QTest::newRow("four spaces") << "    ```" << false << 0 << "" << 0 << "";
        QTest::newRow("backtick info with a backtick") << "``` a ` b" << false << 0 << "" << 0 << "";
    }
    void fences()
    {
        // The remaining columns are fetched after the early return, since rows that are not fences
        // have nothing to compare in them.
        QFETCH(QString, line);
        QFETCH(bool, isFence);
        const std::optional<Fence> found = fence(line);
        QCOMPARE(found.has_value(), isFence);
        if (!found)
            return;
        QFETCH(int, indent);
        QFETCH(QString, character);
        QFETCH(int, length);
        QFETCH(QString, language);
        QCOMPARE(found->indent, indent);
        QCOMPARE(QString(found->character), character);
        QCOMPARE(found->length, length);
        // An absent language reads as a dash here, so a fence that returned an empty language
        // instead would fail these rows.
        QCOMPARE(found->language.value_or(QStringLiteral("-")), language);
    }

    void markers_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<bool>("isMarker");
        QTest::addColumn<int>("indent");
        QTest::addColumn<bool>("ordered");
        QTest::addColumn<int>("number");
        // This is the column where an item's text starts: the indent, the marker and one space.
        // For "  12) x" that is 2 + 3 + 1 = 6, and for a tab before a plus it is 4 + 1 + 1 = 6.
        QTest::addColumn<int>("contentColumn");
        QTest::addColumn<QString>("content");

        QTest::newRow("bullet") << "- x" << true << 0 << false << 1 << 2 << "x";
        // One space belongs to the marker, and the other two stay at the front of the content.
        QTest::newRow("further spaces stay in the content") << "*   x" << true << 0 << false << 1 << 2 << "  x";
        QTest::newRow("tab indent counts four") << "\t+ x" << true << 4 << false << 1 << 6 << "x";
        QTest::newRow("space and tab") << " \t- x" << true << 5 << false << 1 << 7 << "x";
        // The space after the marker is counted although the line ends before it: 2 + 1 + 1 = 4.
        QTest::newRow("bare bullet") << "  -" << true << 2 << false << 1 << 4 << "";
        QTest::newRow("ordered") << "  12) x" << true << 2 << true << 12 << 6 << "x";
        QTest::newRow("leading zeros") << "007. x" << true << 0 << true << 7 << 5 << "x";
        QTest::newRow("other script's digits") << "\u0967\u0968. x" << true << 0 << true << 1 << 4 << "x";
        // This digit takes two UTF-16 units but counts as one column, so the content starts at 1 +
        // 1 + 1 = 3. Counting units would give 4.
        QTest::newRow("digit outside the basic plane") << "\U0001D7E0. x" << true << 0 << true << 1 << 3 << "x";
        QTest::newRow("bare number") << "5." << true << 0 << true << 5 << 3 << "";
        QTest::newRow("dash then tab") << "-\tx" << false << 0 << false << 0 << 0 << "";
        QTest::newRow("only spaces") << "   " << false << 0 << false << 0 << 0 << "";
        QTest::newRow("letter then dot") << "a. x" << false << 0 << false << 0 << 0 << "";
        // A digit with a keycap mark still counts as a digit, unlike the hash and the dash, which
        // stop being markers once a mark joins them.
        QTest::newRow("keycap digit") << "1\u20E3. x" << true << 0 << true << 1 << 3 << "x";
    }
    void markers()
    {
        QFETCH(QString, line);
        QFETCH(bool, isMarker);
        const std::optional<ListMarker> marker = listMarker(line);
        QCOMPARE(marker.has_value(), isMarker);
        if (!marker)
            return;
        QFETCH(int, indent);
        QFETCH(bool, ordered);
        QFETCH(int, number);
        QFETCH(int, contentColumn);
        QFETCH(QString, content);
        // Builds the expected marker by position, so this list must follow the order of the fields
        // in ListMarker.
        QCOMPARE(*marker, (ListMarker{indent, ordered, number, contentColumn, content}));
    }

    void indentation_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<int>("columns");
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("removed");

        QTest::newRow("spaces") << "    x" << 2 << 4 << "  x";
        // A tab always adds four columns instead of moving to the next tab stop, so the width is 1
        // + 4 = 5. Removing two columns takes the space and then the whole tab, as a tab cannot be
        // split.
        QTest::newRow("a tab overshoots whole") << " \tx" << 2 << 5 << "x";
        // Asking for more than there is removes the two leading spaces and stops at the x; the
        // trailing spaces are untouched.
        QTest::newRow("stops at other characters") << "  x  " << 9 << 2 << "x  ";
        QTest::newRow("no-break space is not indentation") << "\u00A0 x" << 4 << 0 << "\u00A0 x";
        QTest::newRow("nothing to remove") << "x" << 3 << 0 << "x";
        // The mark makes the space a character of its own, so it counts neither as width nor as
        // something to remove.
        QTest::newRow("a space with a combining mark is a character") << " \u0301x" << 4 << 0 << " \u0301x";
    }
    void indentation()
    {
        QFETCH(QString, line);
        QFETCH(int, columns);
        QFETCH(int, width);
        QFETCH(QString, removed);
        QCOMPARE(indentWidth(line), width);
        QCOMPARE(removeIndent(line, columns).toString(), removed);
    }

    void cells_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QStringList>("cells");
        QTest::newRow("outer pipes") << "| a | b |" << QStringList{"a", "b"};
        QTest::newRow("no outer pipes") << "a|b" << QStringList{"a", "b"};
        // One pipe comes off each end, and what lies between the two inner ones is an empty cell
        // that must stay, or later cells would move a column to the left.
        QTest::newRow("empty cells kept") << "|a||b|" << QStringList{"a", "", "b"};
        // Even a line with no content yields one empty cell, never an empty list.
        QTest::newRow("only a pipe") << "|" << QStringList{""};
        QTest::newRow("two pipes") << "||" << QStringList{""};
        QTest::newRow("backslash does not escape") << "a \\| b" << QStringList{"a \\", "b"};
        QTest::newRow("cells stripped of space separators") << "|\u00A0a\u2003|\tb |" << QStringList{"a", "b"};
    }
    void cells()
    {
        QFETCH(QString, line);
        QFETCH(QStringList, cells);
        QCOMPARE(tableCells(line), cells);
    }

    void listEndIndex_data()
    {
        QTest::addColumn<QString>("markdown");
        QTest::addColumn<qsizetype>("next");
        QTest::newRow("runs to the end") << "- a\n  b" << qsizetype(2);
        // The index is that of the first line the list did not take. The blank lines after the
        // item are left for the caller, which goes on parsing from there.
        QTest::newRow("ends at the first blank line") << "- a\n\n\ntext" << qsizetype(1);
        QTest::newRow("trailing blank lines are left") << "- a\n\n" << qsizetype(1);
        QTest::newRow("ends at a heading") << "- a\n# h" << qsizetype(1);
        QTest::newRow("ends at another kind of marker") << "- a\n- b\n1. c" << qsizetype(2);
    }
    void listEndIndex()
    {
        QFETCH(QString, markdown);
        QFETCH(qsizetype, next);
        const QStringList lines = splitLines(markdown);
        // parseList is handed the marker of its first line, so each row has to begin with a list
        // item.
        const std::optional<ListMarker> marker = listMarker(lines.first());
        QVERIFY(marker);
        QCOMPARE(parseList(lines, 0, *marker, 0).second, next);
    }

    void equality()
    {
        // Only the fields of a block's kind count; an absent language equals only an absent one.
        MDBlock a = MDBlock::paragraph(QStringLiteral("x"));
        MDBlock b = a;
        // The level means something for headings alone, so changing it on a paragraph must not
        // make the blocks differ.
        b.level = 3;
        QCOMPARE(a, b);
        QVERIFY(MDBlock::codeBlock(std::nullopt, {}, false) != MDBlock::codeBlock(QString(), {}, false));
        QVERIFY(MDBlock::paragraph(QStringLiteral("x")) != MDBlock::heading(1, QStringLiteral("x")));
        QVERIFY(MDBlock::list(true, 1, {{}}) != MDBlock::list(true, 2, {{}}));
        const MDBlock nested = MDBlock::quote({MDBlock::list(false, 1, {{MDBlock::rule()}})});
        QCOMPARE(nested, MDBlock::quote({MDBlock::list(false, 1, {{MDBlock::rule()}})}));
        // The difference sits two levels down, in the one item of a list in a quote, so equality
        // has to compare the contents and not just the outer kinds.
        QVERIFY(nested != MDBlock::quote({MDBlock::list(false, 1, {{MDBlock::paragraph({})}})}));
    }

    // An answer is parsed at every streamed piece: every prefix must give sensible
    // blocks whose texts all come from the input, and the whole text its final form.
    void everyPrefixOfRealAnswers()
    {
        const QStringList answers = answerFixtures();
        QVERIFY(answers.size() >= 3);
        for (const QString &answer : answers) {
            // Starts with the empty text and ends with the whole answer. The length is in UTF-16
            // units, so a prefix may even end in the middle of a surrogate pair.
            for (qsizetype length = 0; length <= answer.size(); ++length) {
                const QString prefix = answer.left(length);
                const QList<MDBlock> blocks = parseText(prefix);
                QStringList texts;
                collectTexts(blocks, &texts);
                for (const QString &text : std::as_const(texts)) {
                    // Case is ignored because a fence's language is stored in lower case: JSON in
                    // the input comes back as json.
                    if (!prefix.contains(text, Qt::CaseInsensitive))
                        QFAIL(qPrintable(QStringLiteral("text not in the input: %1 (prefix of %2 units)")
                                             .arg(text)
                                             .arg(length)));
                }
                int quotes = 0;
                int lists = 0;
                nesting(blocks, 0, 0, &quotes, &lists);
                // These limits match the nesting rows in blocks_data, four levels for quotes and
                // six for lists.
                QVERIFY(quotes <= 4);
                QVERIFY(lists <= 6);
            }
        }
    }

    // A streamed answer parsed piece by piece gives, at every step, exactly the
    // blocks of the whole text parsed at once: across block boundaries, inside and
    // after code fences, lists that go on after blank lines, tables whose delimiter
    // row comes later, quotes, carriage returns and the text of an unfinished marker.
    void incrementalParseMatchesAFullParse_data()
    {
        QTest::addColumn<QString>("answer");
        const QStringList answers = answerFixtures();
        for (qsizetype i = 0; i < answers.size(); ++i)
            QTest::addRow("fixture %d", int(i + 1)) << answers.at(i);
        // The third line of text comes after three blank lines and still belongs to the first
        // item, so a list cannot be treated as finished when a blank line arrives. Near the end,
        // 2) has to continue the list that 1. began.
        QTest::newRow("list continued after blank lines")
            << QStringLiteral("Intro\n- one\n\n\n  more of one\n- two\n\nafter\n1. a\n\n   b\n2) c\n");
        // The lead line and the header are one paragraph until the delimiter row arrives, so the
        // parser must be able to take back a line already given out. The line of two dashes near
        // the end makes no table.
        QTest::newRow("table after a paragraph")
            << QStringLiteral("lead line\n| a | b |\n|---|:--|\n| 1 | 2 |\n| 3\n\nnext | row\n--\ntext");
        // The three backticks inside the first block are content because it was opened with four.
        // The last line opens a fence that has nothing after it.
        QTest::newRow("fences")
            << QStringLiteral("````md\n```\ninside\n````\nafter\n~~~ info `x`\ncode\n~~~~\n```motion\n<b>\n```\n```");
        QTest::newRow("interrupted paragraphs")
            << QStringLiteral("a\n# h #\nb\n***\nc\n> q\n> > r\nd\n- e\nf\n---\n");
        // A prefix can end between a CR and its line feed. The CR is then part of the line and
        // disappears from it with the next piece, so the last line is never final.
        QTest::newRow("carriage returns")
            << QStringLiteral("one\r\ntwo\r\n\r\n- x\r\n- y\r\n\r\n```\r\ncode\r\n```\r\nend\r");
        QTest::newRow("marker text at the end")
            << QStringLiteral("The answer.\n\n- point\n[[topics: Heat, Work]]\n[[anim");
    }

    void incrementalParseMatchesAFullParse()
    {
        QFETCH(QString, answer);
        // Pieces of 1 visit every prefix, while larger ones bring several changes in one update,
        // such as the end of one block and the start of the next. Each size starts with a fresh
        // parser.
        for (const int piece : {1, 3, 7, 40}) {
            IncrementalMarkdown parse;
            QList<MDBlock> before;
            // The loop has no condition because the full text must be checked before it ends. The
            // last step is cut to the answer's size: with pieces of 40, an answer of 50 units is
            // parsed at 0, 40 and 50.
            for (qsizetype end = 0;; end = std::min(end + piece, answer.size())) {
                const QString prefix = answer.left(end);
                // The result is an index: blocks before it are the same as after the previous
                // update, so a view may keep what it built for them.
                const qsizetype changedFrom = parse.update(prefix);
                const QList<MDBlock> whole = parseText(prefix);
                // Fails with both outlines and the position, as a plain comparison would not show
                // which prefix went wrong.
                if (parse.blocks() != whole)
                    QFAIL(qPrintable(QStringLiteral("pieces of %1, at %2 units:\n  %3\nwhole:\n  %4")
                                         .arg(piece)
                                         .arg(end)
                                         .arg(outline(parse.blocks()), outline(whole))));
                // The blocks it says are unchanged are.
                QVERIFY(changedFrom <= whole.size());
                for (qsizetype i = 0; i < changedFrom; ++i)
                    QCOMPARE(whole.at(i), before.value(i));
                // Stored after the comparison above, which needs the blocks of the previous step.
                before = whole;
                if (end == answer.size())
                    break;
            }
        }
    }

    // Text that is not the old text grown (a reset, trimmed trailing space, a
    // changed earlier line) is still parsed as a whole.
    void incrementalParseFollowsOtherChanges_data()
    {
        QTest::addColumn<QStringList>("texts");
        QTest::newRow("trimmed") << QStringList{QStringLiteral("a\n\n- b\n- c\n\n  "), QStringLiteral("a\n\n- b\n- c")};
        // The empty text in the middle has to clear everything, or blocks of the old answer would
        // show up beside the new one.
        QTest::newRow("reset") << QStringList{QStringLiteral("# T\n\ntext\n\nmore"), QString(), QStringLiteral("new")};
        QTest::newRow("earlier line changed")
            << QStringList{QStringLiteral("a\nb\n\nc\n\nd"), QStringLiteral("a\n| b |\n|-|\n\nc\n\nd")};
        // The second text cuts the closing run to two backticks, which reopens a block that was
        // already finished and turns y from a paragraph into nothing. The third closes it again.
        QTest::newRow("fence closed then removed")
            << QStringList{QStringLiteral("```\nx\n```\n\ny"), QStringLiteral("```\nx\n``"), QStringLiteral("```\nx\n```\ny")};
    }

    void incrementalParseFollowsOtherChanges()
    {
        QFETCH(QStringList, texts);
        // One parser takes all the texts in turn, so anything it wrongly keeps from an earlier
        // text shows up as a difference from the fresh parse.
        IncrementalMarkdown parse;
        for (const QString &text : std::as_const(texts)) {
            parse.update(text);
            QCOMPARE(outline(parse.blocks()), outline(parseText(text)));
            // There is one start for each block, so the two lists have to shrink and grow
            // together.
            QCOMPARE(parse.blockStarts().size(), parse.blocks().size());
        }
    }

    void realAnswersParseAsWritten()
    {
        const QStringList answers = answerFixtures();
        QVERIFY(!answers.isEmpty());
        // The first fixture exercises every kind of block; its outline is stated in full.
        const QString expected = QStringLiteral(
            "H1:Sorting in place ; P:Quicksort partitions around a **pivot**.⏎Average cost is `O(n log n)`. ; "
            "OL1{• P:Pick a pivot. • P:Partition:⏎smaller left, larger right. ; UL{• P:equal keys may go either "
            "way} • P:Recurse on both halves.} ; "
            "Code[cpp]:void sort(int *a, int n) {⏎    if (n < 2) return;⏎} ; "
            "Table[Case,Cost]{Average,`n log n` / Worst,`n²`} ; "
            "Quote{P:**Remember:** a bad pivot makes it quadratic.} ; Rule ; "
            "Motion[]:<div class=\"bars\"></div> ; P:That's all.");
        // The outline belongs to the fixture whose name sorts first. Adding one that sorts before
        // it would make this comparison fail.
        QCOMPARE(outline(parseText(answers.first())), expected);
    }
};

// The parser needs no window system, so this runs with a core application object and works without
// a display.
QTEST_GUILESS_MAIN(TestMarkdownParser)
#include "tst_markdownparser.moc"
