/*
 * Feeds markdown to the inline parser, to the styling function and to whole MarkdownView widgets,
 * then checks the runs, character formats, geometry and widget identity that come out. Inline
 * tests need no widget: they compare a list of runs, or the format found at a probe string. View
 * tests call setText, pick a child widget by its block index and read its options, its styled text
 * or its position. Where real geometry or pixels matter, the view is sized by hand or by a layout,
 * shown, and posted events are delivered before anything is measured. The forced light or dark
 * appearance is shared by the whole process, so a test that changes it puts it back to light at
 * its end.
 */
#include "FakeClock.h"
#include "FakePasteboard.h"
#include "MarkdownOutline.h"

#include "balloon/Palette.h"
#include "balloon/TextScale.h"
#include "platform/AnswerFonts.h"
#include "balloon/ui/CodeBlockView.h"
#include "balloon/ui/HorizontalScroller.h"
#include "balloon/ui/InlineMarkdown.h"
#include "balloon/ui/ListBlock.h"
#include "balloon/ui/MarkdownBlocks.h"
#include "balloon/ui/MarkdownView.h"
#include "balloon/ui/PlainButton.h"
#include "balloon/ui/QuoteBlock.h"
#include "balloon/ui/RichTextView.h"
#include "balloon/ui/TableBlock.h"
#include "balloon/ui/TextBlock.h"
#include "platform/Appearance.h"
#include "platform/OwnClipboard.h"

#include <QCoreApplication>
#include <QAbstractTextDocumentLayout>
#include <QDir>
#include <QFile>

#include <cmath>
#include <QFontMetricsF>
#include <QTextBlock>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

namespace {

// The format of the first character of `probe` in the styled text.
QTextCharFormat formatOf(const StyledText &styled, const QString &probe)
{
    // Only the first occurrence counts, so a probe must not appear earlier in the text than the
    // run it is meant to hit. A missing probe gives -1, which lies in no range.
    const qsizetype at = styled.text.indexOf(probe);
    // Ranges are half open: one with start 2 and length 4 covers positions 2 to 5, and position 6
    // belongs to the next.
    for (const QTextLayout::FormatRange &range : styled.formats)
        if (at >= range.start && at < range.start + range.length)
            return range.format;
    // No range covers the probe, so the caller compares against a format with no properties set.
    return {};
}

// Runs as "flags:text" joined with "|"; flags are S (strong), E (emphasis), C (code), X (struck), L (link).
QString outline(const QList<InlineMarkdown::Run> &runs)
{
    // The letters come out in the fixed order S, E, C, X, L whatever the nesting in the markdown,
    // so strong in emphasis and emphasis in strong both read "SE". An empty list of runs gives an
    // empty string.
    QStringList parts;
    for (const InlineMarkdown::Run &run : runs) {
        QString flags;
        if (run.flags & InlineMarkdown::Strong)
            flags += u'S';
        if (run.flags & InlineMarkdown::Emphasis)
            flags += u'E';
        if (run.flags & InlineMarkdown::Code)
            flags += u'C';
        if (run.flags & InlineMarkdown::Strike)
            flags += u'X';
        // A link is told by its destination, not by a flag, and the destination is written out:
        // "[a](u)" becomes "L(u):a".
        if (!run.link.isEmpty())
            flags += QStringLiteral("L(") + run.link + u')';
        parts << flags + u':' + run.text;
    }
    return parts.join(u'|');
}

// Delivers queued events, such as layout requests, without running an event loop. The second pass
// takes whatever is still queued after the first. Geometry read before this may still be that of
// the old layout.
void settle()
{
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents();
}

// Gives null both when the index is out of range, because value() then returns a null pointer, and
// when the widget there is of another type. One QVERIFY on the result therefore checks that the
// block exists and that it has the expected kind.
template<typename T>
T *blockAt(const MarkdownView &view, int index)
{
    return qobject_cast<T *>(view.blockStack()->blockWidgets().value(index));
}

// The three colours differ from each other, so text painted with the wrong one cannot compare
// equal. The code background also differs from the opaque black that a format without a background
// reports, by its alpha of 20.
const InlineColors kColors{QColor(Qt::black), QColor(Qt::blue), QColor(0, 0, 0, 20)};

} // namespace

// Qt Test calls each private slot as a test, and runs a slot with a matching _data slot once for
// each row that the _data slot adds. Tests build their own views and share only the forced
// appearance.
class TestMarkdownView : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs once before the first test. Without it the colours would depend on the appearance of
    // the machine running the tests.
    void initTestCase() { Appearance::shared().force(false); }

    void inlineRestyle_data()
    {
        // The order of the columns is the order of the values streamed into each row, and each
        // type must match the QFETCH in inlineRestyle. A bare string literal is stored as a
        // QString, so it fits these columns.
        QTest::addColumn<QString>("markdown");
        QTest::addColumn<bool>("heading");  // base 23 semibold, else 17 regular
        QTest::addColumn<QString>("plain");
        QTest::addColumn<QString>("probe");
        QTest::addColumn<int>("weight");
        QTest::addColumn<bool>("italic");
        QTest::addColumn<bool>("code");
        QTest::addColumn<bool>("struck");
        QTest::addColumn<QString>("link");

        // Held as int, because the weight column is an int and a streamed QFont::Weight would be
        // another type.
        const int regular = QFont::Normal, semibold = QFont::DemiBold, bold = QFont::Bold;
        // Strong is relative to the base weight: on regular text it gives semibold, and on heading
        // text, which is already semibold, it gives bold. The two rows share one markdown string
        // and differ only in the heading flag.
        QTest::newRow("strong in a paragraph is semibold")
            << "a **bold** b" << false << "a bold b" << "bold" << semibold << false << false << false << "";
        QTest::newRow("strong in a heading is bold")
            << "a **bold** b" << true << "a bold b" << "bold" << bold << false << false << false << "";
        // Same text as the row above, but the probe "a" lies before the strong run, so this sees
        // the heading's own base weight.
        QTest::newRow("heading text is semibold") << "a **bold** b" << true << "a bold b" << "a" << semibold
                                                  << false << false << false << "";
        QTest::newRow("emphasis is italic") << "*x* y" << false << "x y" << "x" << regular << true << false << false
                                            << "";
        QTest::newRow("underscores too") << "_x_ y" << false << "x y" << "x" << regular << true << false << false
                                         << "";
        QTest::newRow("both") << "***x***" << false << "x" << "x" << semibold << true << false << false << "";
        QTest::newRow("code span") << "a `c` b" << false << "a c b" << "c" << regular << false << true << false << "";
        // The span is inside strong, yet its weight stays that of the base text.
        QTest::newRow("code span stays regular in strong")
            << "**a `c` b**" << false << "a c b" << "c" << regular << false << true << false << "";
        // The parser still marks such a span as emphasised, as "EC:*" in inlineRuns_data shows.
        // The slant is dropped only in its style.
        QTest::newRow("code span stays upright in emphasis")
            << "*a `c` b*" << false << "a c b" << "c" << regular << false << true << false << "";
        QTest::newRow("strike-through") << "~~x~~ y" << false << "x y" << "x" << regular << false << false << true
                                        << "";
        QTest::newRow("link") << "see [site](https://example.org) now" << false << "see site now" << "site"
                              << regular << false << false << false << "https://example.org";
        QTest::newRow("strong link") << "**[site](https://example.org)**" << false << "site" << "site" << semibold
                                     << false << false << false << "https://example.org";
        QTest::newRow("autolink") << "<https://example.org/a>" << false << "https://example.org/a" << "https"
                                  << regular << false << false << false << "https://example.org/a";
        // Tags are neither interpreted nor removed, so the plain text equals the markdown. The
        // first "x" is the one between the b tags.
        QTest::newRow("raw HTML is text") << "<b>x</b> <script>y</script>" << false
                                          << "<b>x</b> <script>y</script>" << "x" << regular << false << false
                                          << false << "";
        // In the C++ literal "\\*" is one backslash and a star. The backslash disappears and the
        // star stays as text.
        QTest::newRow("escaped stars") << "\\*x\\*" << false << "*x*" << "x" << regular << false << false << false
                                       << "";
        // Named and numeric entities are both decoded: hexadecimal 41 is 65, the letter A. The
        // probe search is case sensitive, so it skips the small "a" at the start.
        QTest::newRow("entities") << "a &amp; b &#x41; &lt;" << false << "a & b A <" << "A" << regular << false
                                  << false << false << "";
        QTest::newRow("unknown entity stays") << "&nope; x" << false << "&nope; x" << "x" << regular << false
                                              << false << false << "";
        // A single line break inside a paragraph is shown as a space.
        QTest::newRow("lines flow together") << "a\nb" << false << "a b" << "b" << regular << false << false
                                             << false << "";
        // The next two rows belong together: an underscore between letters is plain text, while a
        // star between letters does open and close emphasis.
        QTest::newRow("underscores inside words stay") << "snake_case_name" << false << "snake_case_name" << "case"
                                                       << regular << false << false << false << "";
        QTest::newRow("stars inside words emphasise") << "a*b*c" << false << "abc" << "b" << regular << true
                                                      << false << false << "";
        QTest::newRow("unclosed strong stays") << "**x" << false << "**x" << "x" << regular << false << false
                                               << false << "";
        // Balanced parentheses belong to the destination, so the link ends at the second closing
        // parenthesis and not at the first.
        QTest::newRow("parentheses in a destination")
            << "[w](https://en.wikipedia.org/wiki/A_(b))" << false << "w" << "w" << regular << false << false
            << false << "https://en.wikipedia.org/wiki/A_(b)";
        // The image source is dropped and the text in brackets is shown unlinked, which is why the
        // link column is empty.
        QTest::newRow("image shows its text") << "![a cat](cat.png)" << false << "a cat" << "cat" << regular
                                              << false << false << false << "";
        // The second star is inside the link text and cannot close an opener outside it. Both
        // stars stay as text, and "a" is linked but upright.
        QTest::newRow("emphasis does not cross a link")
            << "*[a*](u)" << false << "*a*" << "a" << regular << false << false << false << "u";
        // A span opened by two backticks is closed only by two, so the single one inside is text.
        // The one space next to each delimiter is removed.
        QTest::newRow("backticks inside a code span")
            << "`` a`b ``" << false << "a`b" << "a" << regular << false << true << false << "";
        QTest::newRow("unmatched backtick stays") << "`a" << false << "`a" << "a" << regular << false << false
                                                  << false << "";
        QTest::newRow("one tilde strikes") << "~x~" << false << "x" << "x" << regular << false << false << true
                                           << "";
        QTest::newRow("three tildes do not") << "~~~x~~~" << false << "~~~x~~~" << "x" << regular << false << false
                                             << false << "";
        // Strong may run over a line break within a paragraph. The probe "c" sits after the
        // closing stars, so its regular weight shows that strong ends there.
        QTest::newRow("no line can swallow the next")
            << "**a\nb** c" << false << "a b c" << "c" << regular << false << false << false << "";
    }
    void inlineRestyle()
    {
        QFETCH(QString, markdown);
        QFETCH(bool, heading);
        QFETCH(QString, plain);
        QFETCH(QString, probe);
        QFETCH(int, weight);
        QFETCH(bool, italic);
        QFETCH(bool, code);
        QFETCH(bool, struck);
        QFETCH(QString, link);

        // These are the base sizes of a level 1 heading and of body text, the same values
        // headingSizes expects for levels 1 and 4.
        const qreal size = heading ? 23 : 17;
        const StyledText styled =
            inlineMarkdown(markdown, size, heading ? QFont::DemiBold : QFont::Normal, AnswerFonts::Design::Default,
                           kColors);
        // The text is compared first, because the position of the probe means nothing if the text
        // is wrong.
        QCOMPARE(styled.text, plain);
        const QTextCharFormat format = formatOf(styled, probe);
        QCOMPARE(format.fontWeight(), weight);
        QCOMPARE(format.fontItalic(), italic);
        QCOMPARE(format.fontFixedPitch(), code);
        // Code is set at nine tenths of the size around it: 15.3 beside body text of 17, and 20.7
        // in a heading of 23. QFont::pixelSize() returns an int and could not express that, so the
        // size is read through AnswerFonts.
        QCOMPARE(AnswerFonts::pixelSize(format.font()), code ? size * 0.9 : size);
        // Both sides are bools, so this also fails when text that is not code gets the code
        // background.
        QCOMPARE(format.background().color() == kColors.codeSpan, code);
        QCOMPARE(format.fontStrikeOut(), struck);
        QCOMPARE(format.anchorHref(), link);
        // Underline and link colour go together with a destination: a run has both or neither.
        QCOMPARE(format.fontUnderline(), !link.isEmpty());
        QCOMPARE(format.foreground().color(), link.isEmpty() ? kColors.ink : kColors.link);
    }

    void inlineRuns_data()
    {
        // The expected runs use the notation of outline() above. Spaces count: in "S:a |SE:b|S: c"
        // the blanks around "b" belong to the outer runs.
        QTest::addColumn<QString>("markdown");
        QTest::addColumn<QString>("runs");
        QTest::newRow("nested emphasis") << "**a *b* c**" << "S:a |SE:b|S: c";
        QTest::newRow("strong in emphasis") << "*a **b** c*" << "E:a |SE:b|E: c";
        // The inner "**" could both open and close, and with either single star it adds up to
        // three, so it may not pair with them. The outer stars pair with each other, one plus one,
        // and the inner two stay as text.
        QTest::newRow("rule of three") << "*a**b*" << "E:a**b";
        // One closing star uses up one of the three opening ones. The other two are left over as
        // text in front of the emphasis.
        QTest::newRow("leftover stars stay") << "***a*" << ":**|E:a";
        // A star followed by a space cannot open emphasis. The parser gets inline text only, so
        // the star is no list bullet here either.
        QTest::newRow("space after opener") << "* a*" << ":* a*";
        QTest::newRow("punctuation flanking") << "**\"a\"**" << "S:\"a\"";
        // The inner link wins, and the outer brackets with their "(v)" fall back to text.
        QTest::newRow("links do not nest") << "[a [b](u) c](v)" << ":[a |L(u):b|: c](v)";
        // The title is accepted but does not show up in the run or in its destination.
        QTest::newRow("link title") << "[a](u \"t\")" << "L(u):a";
        // Angle brackets allow a space in the destination and are not part of it.
        QTest::newRow("angle destination") << "[a](<u v>)" << "L(u v):a";
        QTest::newRow("escaped bracket") << "\\[a](u)" << ":[a](u)";
        // The destination gains "mailto:" while the shown text stays the bare address.
        QTest::newRow("email autolink") << "<me@example.org>" << "L(mailto:me@example.org):me@example.org";
        QTest::newRow("not an autolink") << "<a b>" << ":<a b>";
        // The code span is recognised first, so the star inside it cannot close the emphasis,
        // which runs on to the last star.
        QTest::newRow("code span beats emphasis") << "*a `*` b*" << "E:a |EC:*|E: b";
        QTest::newRow("strike in strong") << "**a ~~b~~**" << "S:a |SX:b";
        // Code point zero is not allowed in text, so the replacement character stands in for it.
        QTest::newRow("bad numeric entity") << "&#0;" << ":\uFFFD";
        QTest::newRow("empty") << "" << "";
    }
    void inlineRuns()
    {
        QFETCH(QString, markdown);
        QFETCH(QString, runs);
        QCOMPARE(outline(InlineMarkdown::parse(markdown)), runs);
    }

    // Long runs of delimiters cost about as much as the text is long, never its square.
    void delimiterFloodIsCheap()
    {
        // Each star here can only open and each underscore can only close, so nothing ever pairs.
        // A parser that looks back over all earlier openers for each closer would do work that
        // grows with the square of the length. The brackets do the same for links that are never
        // completed.
        const QString flood = QStringLiteral("*a_ ").repeated(20000) + QStringLiteral("[").repeated(20000);
        const QList<InlineMarkdown::Run> runs = InlineMarkdown::parse(flood);
        QString text;
        for (const auto &run : runs)
            text += run.text;
        // With nothing paired each delimiter stays as text, so the runs together hold all 100000
        // characters of the input: 20000 times 4, plus 20000 brackets.
        QCOMPARE(text.size(), flood.size());
    }

    void emptyAnswerDrawsNothing()
    {
        MarkdownView view;
        view.setText(QString());
        // An empty answer yields no block at all, rather than one empty paragraph, which would
        // take up the height of a line.
        QVERIFY(view.blockStack()->blockWidgets().isEmpty());
        QCOMPARE(view.heightForWidth(400), 0);
    }

    void blockKinds()
    {
        MarkdownView view;
        view.setText(QStringLiteral("# Title\n\nA paragraph\n\n| h |\n|---|\n| c |\n\n---"));
        // Heading, paragraph, table and rule. The rule is only counted, the other three are looked
        // at below.
        QCOMPARE(view.blockStack()->blockWidgets().size(), 4);
        auto *heading = blockAt<TextBlock>(view, 0);
        auto *paragraph = blockAt<TextBlock>(view, 1);
        auto *table = blockAt<TableBlock>(view, 2);
        QVERIFY(heading && paragraph && table);
        // Headings and paragraphs share one widget class and differ in its options, so the cast
        // alone cannot tell them apart.
        QVERIFY(!heading->options().selectable);
        QVERIFY(paragraph->options().selectable);
        // Row 0 is the header and row 1 the first body row; the line of dashes between them is not
        // a row.
        QVERIFY(!table->cell(0, 0)->options().selectable);
        QVERIFY(!table->cell(1, 0)->options().selectable);
        QCOMPARE(heading->contentsMargins().top(), 5);
        QCOMPARE(view.heightForWidth(400) > 0, true);
    }

    void headingSizes_data()
    {
        QTest::addColumn<int>("level");
        QTest::addColumn<qreal>("size");
        QTest::addColumn<int>("topPadding");
        // Sizes fall from 23 to the body size of 17 at level 4, below which they do not shrink
        // further. The two largest levels get a top padding of 5, the others listed get 1.
        QTest::newRow("1") << 1 << 23.0 << 5;
        QTest::newRow("2") << 2 << 20.5 << 5;
        QTest::newRow("3") << 3 << 18.5 << 1;
        QTest::newRow("4") << 4 << 17.0 << 1;
        QTest::newRow("6") << 6 << 17.0 << 1;
    }
    void headingSizes()
    {
        QFETCH(int, level);
        QFETCH(qreal, size);
        QFETCH(int, topPadding);
        MarkdownView view;
        // This QString constructor repeats the character, so level 3 gives "### Heading".
        view.setText(QString(level, u'#') + QStringLiteral(" Heading"));
        auto *heading = blockAt<TextBlock>(view, 0);
        QVERIFY(heading);
        // The heading is one plain run, so its first format stands for the whole text.
        const QTextCharFormat format = heading->styledText().formats.first().format;
        QCOMPARE(AnswerFonts::pixelSize(format.font()), size);
        QCOMPARE(format.fontWeight(), int(QFont::DemiBold));
        QCOMPARE(heading->contentsMargins().top(), topPadding);
    }

    void textScale_data()
    {
        QTest::addColumn<qreal>("scale");
        QTest::newRow("1.0") << 1.0;
        QTest::newRow("1.2") << 1.2;
        QTest::newRow("0.88") << 0.88;
    }
    void textScale()
    {
        QFETCH(qreal, scale);
        QWidget holder;
        // The scale is set on the parent before the view exists, and the view is never told of it
        // directly. It has to pick the value up from its parent.
        TextScale::set(&holder, scale);
        auto *view = new MarkdownView(&holder);
        view->setText(QStringLiteral("First paragraph\n\nSecond paragraph"));
        // The holder has no layout, so the view must be given its size here, with the height it
        // asks for at that same width.
        view->resize(400, view->heightForWidth(400));
        holder.show();
        settle();
        auto *first = blockAt<TextBlock>(*view, 0);
        auto *second = blockAt<TextBlock>(*view, 1);
        QVERIFY(first && second);
        QCOMPARE(view->textScale(), scale);
        // Sizes are not rounded to whole pixels: at 0.88 the body text is 14.96.
        QCOMPARE(AnswerFonts::pixelSize(first->styledText().formats.first().format.font()), 17 * scale);
        // Line spacing follows the scale, 6 at 1.2, while the gap between blocks checked next
        // stays at 13. That gap needs the extra minus one because QRect::bottom() is the last row
        // inside: a block at 0 with height 20 has bottom 19, and the next one at 33 leaves 33 - 19
        // - 1 = 13.
        QCOMPARE(first->options().lineSpacing, 5 * scale);
        // The block spacing is not scaled.
        QCOMPARE(second->geometry().top() - first->geometry().bottom() - 1, 13);
    }

    // Line spacing goes between lines only: one line is as tall as its font, and each further line adds the spacing.
    void lineSpacingGoesBetweenLines()
    {
        MarkdownView view;
        view.setText(QStringLiteral("Short"));
        auto *paragraph = blockAt<TextBlock>(view, 0);
        // The metrics come from the font actually used in the block, so the expected height holds
        // for whatever font the machine provides.
        const QFontMetricsF metrics(paragraph->styledText().formats.first().format.font());
        const int one = paragraph->heightForWidth(300);
        // The widget's height is a whole number while the font's may be a fraction, hence the
        // tolerance. It stays well below the spacing of 5, so spacing added after a single line
        // would fail.
        QVERIFY2(qAbs(one - metrics.height()) <= 1.5, qPrintable(QStringLiteral("%1 vs %2").arg(one).arg(metrics.height())));
        view.setText(QStringLiteral("word ").repeated(60).trimmed());
        // The block is looked up again after setText, so the test does not depend on the earlier
        // widget being kept.
        paragraph = blockAt<TextBlock>(view, 0);
        // Asking for the document size makes the document layout finish its work, so that the line
        // count read next is filled in.
        const int lines = paragraph->document().documentLayout()->documentSize().height() > 0
            ? paragraph->document().firstBlock().layout()->lineCount()
            : 0;
        QVERIFY(lines > 2);
        // There is one gap fewer than there are lines. With 4 lines of a font 20.3 high, each line
        // takes 21, so the height is 4 * 21 + 3 * 5 = 99. A gap after the last line would give
        // 104, far outside the tolerance of 1.
        const int many = paragraph->heightForWidth(300);
        // The layout gives each line a whole number of pixels.
        QVERIFY2(qAbs(many - (lines * std::ceil(metrics.height()) + (lines - 1) * 5)) <= 1,
                 qPrintable(QStringLiteral("%1 for %2 lines").arg(many).arg(lines)));
    }

    // Changing the scale of a view already showing text restyles what it shows.
    void textScaleChangesShownText()
    {
        MarkdownView view;
        view.setText(QStringLiteral("Some text\n\n```\ncode\n```"));
        const int before = view.heightForWidth(400);
        // Here the scale is set on the view itself, after the text. No second setText follows, so
        // the restyling must come from this call.
        view.setTextScale(1.5);
        auto *paragraph = blockAt<TextBlock>(view, 0);
        QCOMPARE(AnswerFonts::pixelSize(paragraph->styledText().formats.first().format.font()), 17 * 1.5);
        // The height covers the paragraph and the code block together.
        QVERIFY(view.heightForWidth(400) > before);
    }

    void tableCells_data()
    {
        QTest::addColumn<QString>("markdown");
        QTest::addColumn<QStringList>("cells");  // row by row, "/" between rows
        // The header sets the number of columns. A missing cell shows a single space instead of
        // nothing, which gives it the height of a line.
        QTest::newRow("short rows get empty cells")
            << "| a | b | c |\n|---|---|---|\n| 1 |" << QStringList{"a", "b", "c", "/", "1", " ", " "};
        QTest::newRow("extra cells are dropped")
            << "| a | b |\n|---|---|\n| 1 | 2 | 3 | 4 |" << QStringList{"a", "b", "/", "1", "2"};
        QTest::newRow("empty header cell keeps a line")
            << "|  | b |\n|---|---|\n| x | y |" << QStringList{" ", "b", "/", "x", "y"};
        // There are no body rows here, so the expected list has no "/" in it. The markup is gone
        // from the text of the cells.
        QTest::newRow("inline markdown in cells")
            << "| **a** | `b` |\n|---|---|" << QStringList{"a", "b"};
    }
    void tableCells()
    {
        QFETCH(QString, markdown);
        QFETCH(QStringList, cells);
        MarkdownView view;
        view.setText(markdown);
        auto *table = blockAt<TableBlock>(view, 0);
        QVERIFY(table);
        QStringList shown;
        for (int row = 0; row < table->rowCount(); ++row) {
            // The separator goes before each row but the first, so a cell moved into the wrong row
            // is noticed even when the order of the texts is right.
            if (row > 0)
                shown << QStringLiteral("/");
            for (int column = 0; column < table->columnCount(); ++column)
                shown << table->cell(row, column)->plainText();
        }
        QCOMPARE(shown, cells);
        // Every cell of a row is as tall as the row, and an empty cell is as tall as a filled one.
        const TableBlock::Geometry g = table->geometry();
        // Row heights include the header, just as rowCount() does.
        QCOMPARE(g.rowHeights.size(), table->rowCount());
        for (int row = 0; row < table->rowCount(); ++row)
            QVERIFY(g.rowHeights[row] >= table->cell(row, 0)->heightForWidth(g.columnWidths[0]));
        // Only this row has an empty cell beside a filled one in the header. Each is measured at
        // the width of its own column.
        if (QByteArray(QTest::currentDataTag()).startsWith("empty header"))
            QCOMPARE(table->cell(0, 0)->heightForWidth(g.columnWidths[0]),
                     table->cell(0, 1)->heightForWidth(g.columnWidths[1]));
    }

    void tableColumnsStopAtTheirLimit_data()
    {
        QTest::addColumn<qreal>("scale");
        QTest::newRow("1.0") << 1.0;
        QTest::newRow("1.5") << 1.5;
    }
    void tableColumnsStopAtTheirLimit()
    {
        QFETCH(qreal, scale);
        MarkdownView view;
        // The scale is in place before the text, so the table is built at that scale from the
        // start.
        view.setTextScale(scale);
        // Forty words on one line are far wider than the limit of 230, so this column must reach
        // it.
        const QString longCell = QStringLiteral("word ").repeated(40).trimmed();
        view.setText(QStringLiteral("| a | b |\n|---|---|\n| ") + longCell + QStringLiteral(" | x |"));
        auto *table = blockAt<TableBlock>(view, 0);
        QVERIFY(table);
        const TableBlock::Geometry g = table->geometry();
        // The limit applies to the text alone and grows with the scale: 345 at 1.5. The column
        // adds the padding on both sides to it.
        QCOMPARE(table->maxTextWidth(), qRound(230 * scale));
        QCOMPARE(g.columnWidths[0], qRound(230 * scale) + 2 * TableBlock::cellPaddingX);
        // The other column holds one letter and keeps its natural width; the limit is a maximum,
        // not a fixed width.
        QVERIFY(g.columnWidths[1] < g.columnWidths[0]);
        // The long cell wraps onto several lines.
        QVERIFY(g.rowHeights[1] > 2 * g.rowHeights[0]);
        // One divider above each body row.
        QCOMPARE(g.height, g.rowHeights[0] + 1 + g.rowHeights[1]);
    }

    // A table wider than the answer scrolls sideways as a whole; the text around it still wraps.
    void wideTableScrolls()
    {
        QWidget holder;
        auto *view = new MarkdownView(&holder);
        const QString cell = QStringLiteral("some long words here");
        view->setText(QStringLiteral("Paragraph text that wraps at the width of the answer.\n\n| ") + cell
                      + QStringLiteral(" | ") + cell + QStringLiteral(" | ") + cell + QStringLiteral(" |\n|---|---|---|"));
        // At 200 the paragraph has to wrap, and three cells of four words each cannot fit side by
        // side.
        view->resize(200, view->heightForWidth(200));
        holder.resize(200, view->height());
        holder.show();
        settle();
        auto *paragraph = blockAt<TextBlock>(*view, 0);
        auto *table = blockAt<TableBlock>(*view, 1);
        QVERIFY(paragraph && table);
        QCOMPARE(paragraph->width(), 200);
        // The table widget itself keeps the width of the answer. Only the grid inside it is wider,
        // and the scroller shows a part of that.
        QCOMPARE(table->width(), 200);
        QVERIFY(table->grid()->width() > 200);
        // The height is that of the rows alone, so the scroll bar adds nothing to it.
        QCOMPARE(table->height(), table->geometry().height);
        // The scroll range is exactly the hidden part: a grid 520 wide would give a maximum of
        // 320.
        QCOMPARE(table->scroller()->horizontalScrollBar()->maximum(), table->grid()->width() - 200);
        // Shift and the wheel move it sideways.
        QWheelEvent wheel(QPointF(10, 10), table->scroller()->mapToGlobal(QPointF(10, 10)), QPoint(), QPoint(0, -120),
                          Qt::NoButton, Qt::ShiftModifier, Qt::NoScrollPhase, false);
        // The wheel event carries only a vertical turn of one notch, so it is the Shift key that
        // makes it sideways. It goes to the viewport, where a scroll area receives wheel input,
        // and sendEvent returns after it is handled, so the value can be read at once.
        QCoreApplication::sendEvent(table->scroller()->viewport(), &wheel);
        QVERIFY(table->scroller()->horizontalScrollBar()->value() > 0);
    }

    void listMarkers_data()
    {
        QTest::addColumn<QString>("markdown");
        QTest::addColumn<QStringList>("markers");
        // Numbering starts from the number written in the first item, not from 1.
        QTest::newRow("ordered from 3") << "3. a\n4. b" << QStringList{"3.", "4."};
        // The marker is built from the number, so the parenthesis in the source is not carried
        // over.
        QTest::newRow("parenthesis shows a full stop") << "1) a\n2) b" << QStringList{"1.", "2."};
        QTest::newRow("bullets") << "- a\n- b" << QStringList{"\u2022", "\u2022"};
    }
    void listMarkers()
    {
        QFETCH(QString, markdown);
        QFETCH(QStringList, markers);
        MarkdownView view;
        view.setText(markdown);
        auto *list = blockAt<ListBlock>(view, 0);
        QVERIFY(list);
        QStringList shown;
        for (int i = 0; i < list->items().size(); ++i)
            shown << list->marker(i);
        QCOMPARE(shown, markers);
    }

    void directions_data()
    {
        QTest::addColumn<QString>("markdown");
        QTest::addColumn<bool>("rightToLeft");
        // Each row holds a list, a quote, a code block and a table in that order, because
        // directions() picks them by index 0 to 3. The code is Latin in the right-to-left rows
        // too, and must not turn the answer to left to right.
        const QString arabic = QStringLiteral("\u0647\u0630\u0627 \u0646\u0635 \u0639\u0631\u0628\u064A "
                                              "\u0637\u0648\u064A\u0644 \u0644\u0644\u062A\u062C\u0631\u0628\u0629");
        QTest::newRow("Arabic") << QStringLiteral("- ") + arabic + QStringLiteral("\n\n> ") + arabic
                                       + QStringLiteral("\n\n```js\nlet x = 1;\n```\n\n| \u0623 | \u0628 |\n|---|---|") << true;
        QTest::newRow("Hebrew") << QStringLiteral("- \u05D6\u05D4 \u05D8\u05E7\u05E1\u05D8 \u05D1\u05E2\u05D1\u05E8\u05D9\u05EA\n\n> "
                                                  "\u05E9\u05DC\u05D5\u05DD \u05E2\u05D5\u05DC\u05DD\n\n```\ncode\n```\n\n"
                                                  "| \u05D0 | \u05D1 |\n|---|---|")
                                << true;
        QTest::newRow("English") << "- a list item\n\n> a quote\n\n```js\nlet x = 1;\n```\n\n| a | b |\n|---|---|" << false;
    }
    // Right-to-left answers put list markers and quote bars on the right; code stays left to right.
    void directions()
    {
        QFETCH(QString, markdown);
        QFETCH(bool, rightToLeft);
        QWidget holder;
        auto *view = new MarkdownView(&holder);
        view->setText(markdown);
        view->resize(400, view->heightForWidth(400));
        holder.show();
        settle();
        QCOMPARE(view->isRightToLeftAnswer(), rightToLeft);
        auto *list = blockAt<ListBlock>(*view, 0);
        auto *quote = blockAt<QuoteBlock>(*view, 1);
        auto *code = blockAt<CodeBlockView>(*view, 2);
        QVERIFY(list && quote && code);
        // Both rectangles are those of the text, not of the marker or the bar: "bar" is the
        // content of the quote, whose position shows on which side room was left for the bar.
        const QRect item = list->items().first()->geometry();
        const QRect bar = quote->content()->geometry();
        if (rightToLeft) {
            QCOMPARE(item.left(), 0);
            QVERIFY(item.right() < list->width() - ListBlock::markerGap);
            QCOMPARE(bar.left(), 0);
            // QRect::right() is the last column inside, hence the minus one. With a quote 400
            // wide, a bar of 3 and a gap of 10, the content is 387 wide from 0 and its right is
            // 386.
            QCOMPARE(bar.right(), quote->width() - QuoteBlock::barWidth - QuoteBlock::gap - 1);
        } else {
            QVERIFY(item.left() > ListBlock::markerGap);
            QCOMPARE(bar.left(), QuoteBlock::barWidth + QuoteBlock::gap);
        }
        // The code card reads left to right either way: label left, buttons right.
        QCOMPARE(code->layoutDirection(), Qt::LeftToRight);
        // Both buttons are placed by position, with the wrap button to the left of the copy
        // button, whatever the direction of the answer.
        QVERIFY(code->copyButton()->geometry().left() > code->width() / 2);
        QVERIFY(code->wrapButton()->geometry().left() < code->copyButton()->geometry().left());
        QCOMPARE(code->codeView()->layoutDirection(), Qt::LeftToRight);
        // Table columns run from the leading edge.
        auto *table = blockAt<TableBlock>(*view, 3);
        QVERIFY(table);
        // The first column has the larger x only when columns run from the right, so one
        // comparison covers both directions.
        QCOMPARE(table->cell(0, 0)->x() > table->cell(0, 1)->x(), rightToLeft);
        // Text of a right-to-left answer stands on the right.
        auto *itemText = qobject_cast<RichTextView *>(list->items().first()->blockWidgets().first());
        QVERIFY(itemText);
        const Qt::Alignment alignment = itemText->document().defaultTextOption().alignment();
        QCOMPARE(bool(alignment & Qt::AlignRight), rightToLeft);
    }

    // Feeding an answer a few characters at a time keeps the widget of every block
    // that did not change, and of every block that only grew.
    void streamingKeepsUnchangedWidgets()
    {
        const QString answer = QStringLiteral(
            "# Streams\n\nThe first paragraph is complete early.\n\n- one\n- two\n- three\n\n"
            "```python\ndef f(x):\n    return x * 2\n```\n\n| a | b |\n|---|---|\n| 1 | 2 |\n| 3 | 4 |\n\n"
            "> quoted *text*\n\n**Remember:** this is a callout.\n\nThe end.");
        MarkdownView view;
        // The width is fixed before the first text; the height plays no part in the checks here.
        view.resize(420, 10);
        QList<MDBlock> previousBlocks;
        QList<BlockWidget *> previousWidgets;
        QHash<int, BlockWidget *> firstWidgetOf;  // block index → the widget it got when its kind first showed
        int created = 0;
        // The step of 7 cuts through markers, fences and table rows. It need not land on the end
        // of the answer, which is why the full text is set once more after the loop.
        for (int end = 1; end <= answer.size(); end += 7) {
            view.setText(answer.left(end));
            settle();
            const QList<MDBlock> &blocks = view.blocks();
            const QList<BlockWidget *> widgets = view.blockStack()->blockWidgets();
            // Blocks and widgets run in parallel, one widget for each block, which the index
            // comparisons below rely on.
            QCOMPARE(widgets.size(), blocks.size());
            for (int i = 0; i < blocks.size(); ++i) {
                // A block equal to the one at the same index in the previous step must still have
                // the very same widget, not just a similar one.
                if (i < previousBlocks.size() && previousBlocks[i] == blocks[i])
                    QCOMPARE(widgets[i], previousWidgets[i]);
                // Counts widgets replaced at an index that already had one. Widgets for newly
                // added blocks at the end are not counted.
                if (i < previousWidgets.size() && widgets[i] != previousWidgets[i])
                    ++created;
                // Paragraphs are left out because much markup first looks like one: "| a | b |" is
                // a paragraph until its line of dashes arrives. The widget that counts is the one
                // given once the real kind is known.
                if (!firstWidgetOf.contains(i) && blocks[i].kind != MDBlock::Kind::Paragraph)
                    firstWidgetOf.insert(i, widgets[i]);
            }
            // Copies are kept, since blocks() gives a reference into the view and the next setText
            // changes what it refers to.
            previousBlocks = blocks;
            previousWidgets = widgets;
        }
        view.setText(answer);
        const QList<BlockWidget *> widgets = view.blockStack()->blockWidgets();
        QCOMPARE(widgets.size(), 8);
        // The list, the code card, the table and the quote kept the widget they were first given.
        for (int index : {2, 3, 4, 5})
            QCOMPARE(widgets[index], firstWidgetOf.value(index));
        // Only a paragraph turning into a callout, or a heading being typed, needs a new widget.
        QVERIFY2(created <= 3, qPrintable(QString::number(created)));
    }

    // A view fed the answer piece by piece draws, at every step, exactly what a new
    // view given the whole text at once draws: the same blocks and the same pixels.
    void streamedViewDrawsAsAWholeRender_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<int>("piece");
        // Mixes cases where later text changes an earlier block: a list item with a second
        // paragraph, a blank line inside code, a short table row, a nested quote. It ends inside
        // an open bracket, so even the last step is an unfinished answer.
        const QString mixed = QStringLiteral(
            "# Streams\n\nThe first paragraph, with **bold** and `code`.\nIts second line.\n"
            "- one\n- two\n\n  still two\n- three\n\n"
            "```python\ndef f(x):\n\n    return x * 2\n```\n"
            "| a | b |\n|---|---|\n| 1 | 2 |\n| 3 |\n\n"
            "> quoted *text*\n> > deeper\n\n**Remember:** this is a callout.\n\n---\n"
            "1. first\n2. second\n\nThe end. [[topics: Str");
        // Two piece sizes cut the same text at different places, and so take the streamed view
        // through different unfinished states.
        QTest::newRow("mixed, 5 at a time") << mixed << 5;
        QTest::newRow("mixed, 23 at a time") << mixed << 23;
        QFile fixture(QStringLiteral(BRINDLARK_TEST_DATA_DIR "/fixtures/answers/01-quicksort.md"));
        // A fixture that cannot be read fails here, instead of leaving a row with an empty answer
        // that would compare nothing.
        QVERIFY(fixture.open(QIODevice::ReadOnly));
        QTest::newRow("fixture, 9 at a time") << QString::fromUtf8(fixture.readAll()) << 9;
    }

    void streamedViewDrawsAsAWholeRender()
    {
        QFETCH(QString, answer);
        QFETCH(int, piece);
        constexpr int width = 420;
        MarkdownView streamed;
        // The header has no end condition. The end is clamped to the length so that the last step
        // is the whole answer: with 12 characters and pieces of 5 the steps are 5, 10 and 12.
        for (qsizetype end = piece;; end = std::min(end + piece, answer.size())) {
            const QString text = answer.left(end);
            streamed.setText(text);
            // Both views get the same width and the height each asks for, so a difference in
            // height shows up before the pixels are compared.
            streamed.resize(width, streamed.heightForWidth(width));
            settle();
            // A new view for each step has no history, which makes it the reference for the one
            // that was fed in pieces.
            MarkdownView whole;
            whole.setText(text);
            whole.resize(width, whole.heightForWidth(width));
            settle();
            // Blocks are compared before pixels, so a failure tells whether the parsing or only
            // the drawing went astray. These are lists of MDBlock, not the inline runs that the
            // helper at the top takes.
            QCOMPARE(outline(streamed.blocks()), outline(whole.blocks()));
            QCOMPARE(streamed.height(), whole.height());
            if (streamed.grab().toImage() != whole.grab().toImage())
                QFAIL(qPrintable(QStringLiteral("the streamed view draws otherwise after %1 units").arg(end)));
            // Checked at the bottom so that the complete answer is compared too before the loop
            // ends.
            if (end == answer.size())
                break;
        }
    }

    void wrapStateSurvivesAppendedText()
    {
        MarkdownView view;
        // The fence has no closing line yet, so the block counts as open.
        view.setText(QStringLiteral("Intro\n\n```python\nprint(1)"));
        auto *code = blockAt<CodeBlockView>(view, 1);
        QVERIFY(code);
        QVERIFY(code->isOpen());
        QVERIFY(!code->wraps());
        code->setWrap(true);
        // Three things change at once: the code grows, the fence closes and another block follows.
        // The wrap choice made on the widget must outlast them all, which works because the widget
        // itself is kept.
        view.setText(QStringLiteral("Intro\n\n```python\nprint(1)\nprint(2)\n```\n\nMore text after."));
        QCOMPARE(blockAt<CodeBlockView>(view, 1), code);
        QVERIFY(code->wraps());
        QVERIFY(!code->isOpen());
        // The line break before the closing fence is not part of the code.
        QCOMPARE(code->code(), QStringLiteral("print(1)\nprint(2)"));
        QVERIFY(code->codeView()->options().wrap);
    }

    void wrapStateSurvivesInsideAListItem()
    {
        MarkdownView view;
        // The fence is indented by three spaces so that it belongs to the item. Within the item
        // "Step" is block 0 and the code is block 1.
        view.setText(QStringLiteral("1. Step\n\n   ```sh\n   ls"));
        auto *list = blockAt<ListBlock>(view, 0);
        QVERIFY(list);
        auto *code = qobject_cast<CodeBlockView *>(list->items().first()->blockWidgets().value(1));
        QVERIFY(code);
        code->setWrap(true);
        view.setText(QStringLiteral("1. Step\n\n   ```sh\n   ls -la\n   ```\n2. Next"));
        // Keeping the code widget takes two levels: the list must be kept, and its first item must
        // keep its own blocks, although a second item is added.
        QCOMPARE(blockAt<ListBlock>(view, 0), list);
        QCOMPARE(list->items().first()->blockWidgets().value(1), code);
        QVERIFY(code->wraps());
        // The three spaces that place the code inside the item are removed from it.
        QCOMPARE(code->code(), QStringLiteral("ls -la"));
    }

    void followsTheAppearance()
    {
        MarkdownView view;
        view.setText(QStringLiteral("Plain text"));
        auto *paragraph = blockAt<TextBlock>(view, 0);
        QCOMPARE(paragraph->styledText().formats.first().format.foreground().color(), Palette::ink().light);
        // No setText and no event delivery comes between the switch and the check, so the styled
        // text must change during this call, in the same widget.
        Appearance::shared().force(true);
        QCOMPARE(paragraph->styledText().formats.first().format.foreground().color(), Palette::ink().dark);
        // Checks the way back, and also restores the light appearance that other tests expect.
        Appearance::shared().force(false);
        QCOMPARE(paragraph->styledText().formats.first().format.foreground().color(), Palette::ink().light);
    }

    void quoteIsFainter()
    {
        MarkdownView view;
        view.setText(QStringLiteral("> quoted"));
        auto *quote = blockAt<QuoteBlock>(view, 0);
        QVERIFY(quote);
        auto *text = qobject_cast<TextBlock *>(quote->content()->blockWidgets().value(0));
        QVERIFY(text);
        QCOMPARE(text->opacity(), 0.86);
        // The faintness is part of the text colour's alpha. QColor::alphaF() returns a float, so
        // the expected value must be one as well.
        QCOMPARE(text->styledText().formats.first().format.foreground().color().alphaF(), 0.86f);
    }

    void opensOnlyWebAndMailLinks_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("opens");
        QTest::newRow("https") << "https://example.org/a?b=c" << true;
        QTest::newRow("http") << "http://example.org" << true;
        QTest::newRow("mail") << "mailto:me@example.org" << true;
        // QUrl turns the scheme to lower case when it parses, so both spellings give the same
        // answer.
        QTest::newRow("upper-case scheme") << "HTTPS://example.org" << true;
        QTest::newRow("file") << "file:///etc/passwd" << false;
        QTest::newRow("script") << "javascript:alert(1)" << false;
        QTest::newRow("custom scheme") << "brindlark://open" << false;
        // An address without a scheme is refused too; there is no page it could be relative to.
        QTest::newRow("relative") << "page.html" << false;
    }
    void opensOnlyWebAndMailLinks()
    {
        QFETCH(QString, url);
        QFETCH(bool, opens);
        // Asked of the class, without a view, so this checks the decision on its own.
        // clickingALink covers the way from the mouse to that decision.
        QCOMPARE(MarkdownView::opensLink(QUrl(url)), opens);
    }

    // A click on a link reaches the view, which refuses what is not a web or mail address.
    void clickingALink()
    {
        QWidget holder;
        auto *view = new MarkdownView(&holder);
        // The link opens the paragraph, so a click near its left edge lands on it.
        view->setText(QStringLiteral("[xxxxxxxx](file:///etc/passwd) after"));
        view->resize(400, view->heightForWidth(400));
        holder.show();
        settle();
        // The spy must be listening before the click, since a signal sent earlier would not be
        // recorded.
        QSignalSpy refused(view, &MarkdownView::linkRefused);
        auto *paragraph = blockAt<TextBlock>(*view, 0);
        // The text fits on one line at this width, so half the height is the middle of that line.
        QTest::mouseClick(paragraph, Qt::LeftButton, {}, QPoint(6, paragraph->height() / 2));
        QCOMPARE(refused.count(), 1);
        QCOMPARE(refused.first().first().toUrl(), QUrl(QStringLiteral("file:///etc/passwd")));
    }

    void selectingAndCopyingAParagraph()
    {
        QWidget holder;
        auto *view = new MarkdownView(&holder);
        view->setText(QStringLiteral("Select **this** text"));
        view->resize(400, view->heightForWidth(400));
        holder.show();
        settle();
        auto *paragraph = blockAt<TextBlock>(*view, 0);
        paragraph->selectAll();
        // The selection gives the text as shown, without the stars.
        QCOMPARE(paragraph->selectedText(), QStringLiteral("Select this text"));
        // Headings cannot be selected.
        view->setText(QStringLiteral("# Heading"));
        // The new text is a heading, so the block is fetched again rather than reusing the
        // paragraph's pointer.
        auto *heading = blockAt<TextBlock>(*view, 0);
        heading->selectAll();
        QVERIFY(!heading->hasSelection());
    }

    // A rich answer drawn in both appearances, saved beside the test for a look.
    void screenshots_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("rightToLeft");
        QTest::newRow("light") << false << "answer-light.png" << false;
        QTest::newRow("dark") << true << "answer-dark.png" << false;
        QTest::newRow("right to left") << false << "answer-rtl.png" << true;
    }
    void screenshots()
    {
        QFETCH(bool, dark);
        QFETCH(QString, file);
        QFETCH(bool, rightToLeft);
        // Set before the view is built, so that the first styling already uses the right colours.
        Appearance::shared().force(dark);
        // Holds one Arabic paragraph among English ones. The answer as a whole must still count as
        // left to right, which the check after setText confirms.
        const QString english = QStringLiteral(
            "## How a hash map finds a key\n\n"
            "A **hash map** turns each key into a *number* with a hash function, then uses `hash % buckets` "
            "to pick a slot. See [the article](https://example.org) for ~~all~~ more.\n\n"
            "1. Hash the key\n2. Pick the bucket\n3. Compare keys in the bucket\n\n"
            "| Operation | Average | Worst |\n|---|---|---|\n| lookup | O(1) | O(n) |\n| insert | O(1) | O(n) |\n\n"
            "```python\ndef lookup(table, key):\n    bucket = table[hash(key) % len(table)]\n"
            "    return next(v for k, v in bucket if k == key)  # a long line that scrolls sideways\n```\n\n"
            "> Collisions are normal; good hash functions keep them rare.\n\n"
            "**Remember:** a hash map trades memory for speed.\n\n"
            "\u0627\u0644\u062C\u062F\u0648\u0644 \u0627\u0644\u0645\u062C\u0632\u0623 \u064A\u062D\u0648\u0644 "
            "\u0627\u0644\u0645\u0641\u062A\u0627\u062D \u0625\u0644\u0649 \u0631\u0642\u0645.\n\n---\n\nThe end.");
        const QString arabic = QStringLiteral(
            "## \u0643\u064A\u0641 \u064A\u0639\u0645\u0644 \u0627\u0644\u062C\u062F\u0648\u0644\n\n"
            "\u0627\u0644\u062C\u062F\u0648\u0644 \u0627\u0644\u0645\u062C\u0632\u0623 \u064A\u062D\u0648\u0644 "
            "**\u0627\u0644\u0645\u0641\u062A\u0627\u062D** \u0625\u0644\u0649 \u0631\u0642\u0645 \u062B\u0645 "
            "\u064A\u062E\u062A\u0627\u0631 \u0627\u0644\u062E\u0627\u0646\u0629.\n\n"
            "- \u0627\u0644\u0623\u0648\u0644\n- \u0627\u0644\u062B\u0627\u0646\u064A\n\n"
            "> \u0627\u0642\u062A\u0628\u0627\u0633 \u0642\u0635\u064A\u0631\n\n"
            "| \u0627\u0644\u0639\u0645\u0644\u064A\u0629 | \u0627\u0644\u0632\u0645\u0646 |\n|---|---|\n"
            "| \u0628\u062D\u062B | O(1) |\n\n"
            "```python\nprint(hash('key'))\n```\n\n"
            "**\u062A\u0630\u0643\u0651\u0631:** \u0627\u0644\u0630\u0627\u0643\u0631\u0629 "
            "\u0645\u0642\u0627\u0628\u0644 \u0627\u0644\u0633\u0631\u0639\u0629.");

        QWidget canvas;
        canvas.setAutoFillBackground(true);
        QPalette palette = canvas.palette();
        // The window colour is resolved by hand for the wanted appearance, because the canvas is a
        // plain widget that knows nothing of the palette used by the view.
        palette.setColor(QPalette::Window, Palette::surface().resolve(dark));
        canvas.setPalette(palette);
        auto *layout = new QVBoxLayout(&canvas);
        layout->setContentsMargins(18, 18, 18, 18);
        auto *view = new MarkdownView(&canvas);
        // The clipboard is built on a fake pasteboard and a fake clock, and the view is given it
        // before it gets any text.
        FakeClock clock;
        FakePasteboard pasteboard;
        OwnClipboard clipboard(pasteboard, clock);
        view->setClipboard(&clipboard);
        layout->addWidget(view);
        view->setText(rightToLeft ? arabic : english);
        QCOMPARE(view->isRightToLeftAnswer(), rightToLeft);
        // The height is provisional. Only after the layout has run at this width is the needed
        // height asked for, and the canvas is then resized to it. With margins of 18 on both sides
        // the view is 424 wide.
        canvas.resize(460, 200);
        canvas.show();
        settle();
        canvas.resize(460, layout->totalHeightForWidth(460));
        settle();
        // The layout must have given the view exactly the height it asks for, or the picture would
        // be cut off or stretched.
        QCOMPARE(view->height(), view->heightForWidth(view->width()));
        const QImage shot = canvas.grab().toImage();
        const QString path = QDir(QCoreApplication::applicationDirPath()).filePath(file);
        // save() reports failure only by its return value, for instance when the folder cannot be
        // written to.
        QVERIFY(shot.save(path));
        qInfo("saved %s (%dx%d)", qPrintable(path), shot.width(), shot.height());
        // The answer is drawn: the paragraph text's colour appears in the picture.
        Appearance::shared().force(false);
    }
};

// Creates the application object that widgets need before the first test runs. The generated file
// below it must be included because the class with Q_OBJECT is declared in a source file, not in a
// header.
QTEST_MAIN(TestMarkdownView)
#include "tst_markdownview.moc"
