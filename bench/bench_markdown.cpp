// Parsing cost of answers: against md4c on the same text, and how it grows with length.
#include "RatioReporter.h"

#include "balloon/IncrementalMarkdown.h"
#include "balloon/MarkdownParser.h"

#include <benchmark/benchmark.h>
#include <md4c.h>

#include <QString>

namespace {

// One section of a typical long answer: heading, paragraph, nested list, code, table, quote, rule.
QString section(int k)
{
    // `arg` replaces every occurrence of %1, so one number fills both the heading and the link:
    // section(3) gives "Section 3" and a link ending in /3. Any other percent sign followed by a
    // digit in this text would be taken as a place marker too.
    return QStringLiteral(
               "## Section %1: choosing a container\n"
               "\n"
               "When you need **fast lookup**, prefer a hash map; for *ordered* traversal a tree.\n"
               "The cost of `std::map::find` is logarithmic, see [the docs](https://example.org/%1).\n"
               "\n"
               "1. Measure first.\n"
               "2. Pick the structure:\n"
               "   - `std::vector` for small sets\n"
               "   - `std::unordered_map` for large ones\n"
               "\n"
               "   Either way, keep the interface narrow.\n"
               "3. Re-measure.\n"
               "\n"
               "```cpp\n"
               "#include <unordered_map>\n"
               "int lookup(const std::unordered_map<int, int> &m, int k) {\n"
               "    auto it = m.find(k);\n"
               "    return it == m.end() ? -1 : it->second;\n"
               "}\n"
               "```\n"
               "\n"
               "| Structure | Lookup | Insert |\n"
               "|-----------|:------:|-------:|\n"
               "| vector | O(n) | O(1) |\n"
               "| map | O(log n) | O(log n) |\n"
               "| unordered_map | O(1) | O(1) |\n"
               "\n"
               "> **Tip:** profile with `perf` before optimising;\n"
               "> guesses about speed are usually wrong.\n"
               "\n"
               "---\n"
               "\n")
        .arg(k);
}

const QString &answer20KB()
{
    // Built on first use and kept, so later calls cost only a reference. The loop tests the length
    // before it appends, so the text ends on a whole section and may pass 20,480 characters by
    // less than one section.
    static const QString text = [] {
        QString out;
        for (int k = 1; out.size() < 20 * 1024; ++k)
            out += section(k);
        return out;
    }();
    return text;
}

const QString &answer100KB()
{
    static const QString text = answer20KB().repeated(5);
    return text;
}

const QString &answer200KB()
{
    // Exactly ten copies of the short text, so a parser with linear cost comes out near a ratio of
    // 10, while a quadratic one would come near 100.
    static const QString text = answer20KB().repeated(10);
    return text;
}

// A list whose item goes on after a long run of blank lines, and one with as many text lines.
const QString &listWithBlankRun()
{
    // The two spaces before "b" reach the content column of "- a", so the line still belongs to
    // the item after 2000 empty lines. A parser that looks through the rest of the run again at
    // each blank line would show up here as quadratic.
    static const QString text = QStringLiteral("- a\n") + QString(2000, QLatin1Char('\n')) + QStringLiteral("  b\n");
    return text;
}

const QString &listWithTextLines()
{
    // Matched to the blank run by number of lines, not by length: about 8,000 characters here
    // against about 2,000 there.
    static const QString text = QStringLiteral("- a\n") + QStringLiteral("  b\n").repeated(2000);
    return text;
}

const QString &nestedListWithBlankRun()
{
    // Four spaces reach the content column of the inner item, so "c" continues "b" and the blank
    // run has to be carried through two open list levels.
    static const QString text =
        QStringLiteral("- a\n  - b\n") + QString(2000, QLatin1Char('\n')) + QStringLiteral("    c\n");
    return text;
}

const QString &nestedListWithTextLines()
{
    static const QString text = QStringLiteral("- a\n  - b\n") + QStringLiteral("    c\n").repeated(2000);
    return text;
}

void parseOurs(const QString &text)
{
    // `blocks` dies at the end of this function, so a timed call pays for building the result and
    // for freeing it.
    QList<MDBlock> blocks = MarkdownParser::parseText(text);
    benchmark::DoNotOptimize(blocks);
}

// md4c stops parsing when a callback returns anything but zero, so these must return 0 for the
// whole text to be read.
int ignoreBlock(MD_BLOCKTYPE, void *, void *) { return 0; }
int ignoreSpan(MD_SPANTYPE, void *, void *) { return 0; }
int ignoreText(MD_TEXTTYPE, const MD_CHAR *, MD_SIZE, void *) { return 0; }

// md4c reads UTF-8; the text is converted once, outside the measurement.
void parseMd4c(const QByteArray &utf8)
{
    // The braces zero the members not set below, among them the ABI version, which md4c expects to
    // be 0, and the optional debug callback.
    MD_PARSER parser{};
    // Tables are an extension in md4c; without the flag the table in each section would be read as
    // plain paragraph text and the two parsers would do different work.
    parser.flags = MD_FLAG_TABLES | MD_FLAG_STRIKETHROUGH;
    parser.enter_block = ignoreBlock;
    parser.leave_block = ignoreBlock;
    parser.enter_span = ignoreSpan;
    parser.leave_span = ignoreSpan;
    parser.text = ignoreText;
    const int result = md_parse(utf8.constData(), MD_SIZE(utf8.size()), &parser, nullptr);
    benchmark::DoNotOptimize(result);
}

void nothing() {}

// Our parse of `top` against our parse of `bottom`.
void compare(benchmark::State &state, const QString &top, const QString &bottom)
{
    RatioBench::measure(state, nothing, [&] { parseOurs(top); }, [&] { parseOurs(bottom); });
}

} // namespace

int main(int argc, char **argv)
{
    RatioBench::keepFreedMemory();
    benchmark::RegisterBenchmark("markdown/100KB answer, ours against md4c", [](benchmark::State &state) {
        const QByteArray utf8 = answer100KB().toUtf8();
        // The sides are not equal in work: ours builds a block list, while md4c only reports to
        // callbacks that discard everything.
        RatioBench::measure(state, nothing, [] { parseOurs(answer100KB()); }, [&] { parseMd4c(utf8); });
    });
    benchmark::RegisterBenchmark("markdown/200KB answer against 20KB",
                                 [](benchmark::State &s) { compare(s, answer200KB(), answer20KB()); });
    benchmark::RegisterBenchmark("markdown/list, 2000 blank lines against 2000 text lines",
                                 [](benchmark::State &s) { compare(s, listWithBlankRun(), listWithTextLines()); });
    benchmark::RegisterBenchmark(
        "markdown/nested list, 2000 blank lines against 2000 text lines",
        [](benchmark::State &s) { compare(s, nestedListWithBlankRun(), nestedListWithTextLines()); });

    benchmark::RegisterBenchmark("markdown/one streamed piece into a 100KB answer against the whole answer",
                                 [](benchmark::State &state) {
        // Cut in the last section's paragraph: the piece lands in the block that grows.
        const QString &whole = answer100KB();
        // The phrase occurs once per section, so the last match is in the last one. Adding 4 cuts
        // after "fast", inside the open bold; the 20 characters that follow, " lookup**, prefer a
        // ", close it. If the phrase left section(), lastIndexOf would give -1, cut would be 3,
        // and the case would time a few characters.
        const qsizetype cut = whole.lastIndexOf(QStringLiteral("fast lookup")) + 4;
        const QString before = whole.left(cut);
        const QString after = whole.left(cut + 20);
        IncrementalMarkdown streamed;
        // The setup takes `streamed` back to the shorter text. Without it, a repeated update would
        // receive text it already holds and no piece would be added.
        RatioBench::measure(
            state, [&] { streamed.update(before); }, [&] { benchmark::DoNotOptimize(streamed.update(after)); },
            [&] { parseOurs(after); });
    });

    benchmark::Initialize(&argc, argv);
    // The second string of each row repeats a registered name letter for letter, so the two must
    // be changed together. The number is the goal for the ratio.
    RatioBench::Reporter reporter({
        {"one streamed piece / the whole 100 KB answer parsed", "markdown/one streamed piece into a 100KB answer against the whole answer", 0.1},
        {"100 KB answer, ours / md4c", "markdown/100KB answer, ours against md4c", 2.0},
        {"200 KB answer / 20 KB answer (ten times the text)", "markdown/200KB answer against 20KB", 11.0},
        {"list: 2000 blank lines / 2000 text lines", "markdown/list, 2000 blank lines against 2000 text lines", 2.0},
        {"nested list: 2000 blank lines / 2000 text lines",
         "markdown/nested list, 2000 blank lines against 2000 text lines", 2.0},
    });
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return reporter.exitCode();
}
