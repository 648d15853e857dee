// Streaming an answer into the answer view: one update (the whole text so far
// handed to the view, laid out and painted) should cost about the same near the
// end of a long answer as near its start, because only the blocks that changed
// are drawn again.
#include "WidgetBench.h"

#include "balloon/ui/MarkdownView.h"

#include <QScrollArea>

#include <memory>

namespace {

constexpr int kStep = 100;
constexpr int kAnswerBytes = 20 * 1024;

// A long answer of the usual mix: headings, paragraphs with inline formatting,
// lists, code, tables, quotes and callouts.
const QString &answer()
{
    static const QString text = [] {
        QString out;
        for (int section = 1; out.size() < kAnswerBytes; ++section) {
            out += QStringLiteral("## Section %1\n\n").arg(section);
            out += QStringLiteral("A **hash map** turns each key into a *number* and uses `hash % n` to pick a "
                                  "bucket; see [the notes](https://example.org/%1) for more. Collisions go into "
                                  "a short list, and a good hash function keeps those lists short.\n\n")
                       .arg(section);
            out += QStringLiteral("1. Hash the key\n2. Pick the bucket\n3. Compare the keys in it\n\n");
            out += QStringLiteral("```python\ndef lookup(table, key):\n    bucket = table[hash(key) % len(table)]\n"
                                  "    for k, v in bucket:\n        if k == key:\n            return v\n"
                                  "    raise KeyError(key)\n```\n\n");
            out += QStringLiteral("| Operation | Average | Worst |\n|---|---|---|\n| lookup | O(1) | O(n) |\n"
                                  "| insert | O(1) | O(n) |\n\n");
            out += QStringLiteral("> Memory is traded for speed.\n\n**Remember:** resize before the table fills.\n\n");
        }
        return out.left(kAnswerBytes);
    }();
    return text;
}

// A balloon-like holder: the view in a scroll area of a fixed size.
struct Balloon
{
    QScrollArea area;
    MarkdownView *view = new MarkdownView;

    Balloon()
    {
        area.setWidgetResizable(true);
        area.setWidget(view);
        area.resize(440, 520);
        area.show();
        QCoreApplication::processEvents();
    }
};

void showAndSettle(MarkdownView *view, const QString &text)
{
    view->setText(text);
    QCoreApplication::sendPostedEvents();
}

// The steps of the first tenth of the answer against those of the last tenth,
// each view starting its turn at the beginning of its tenth.
void BM_StreamLastTenthOverFirst(benchmark::State &state)
{
    const QString &text = answer();
    const int firstBegin = 0;
    const int firstEnd = text.size() / 10;
    const int lastBegin = text.size() * 9 / 10;
    const int lastEnd = text.size();
    Balloon first;
    Balloon last;
    auto stream = [&text](MarkdownView *view, int begin, int end) {
        for (int at = begin + kStep; at <= end; at += kStep)
            showAndSettle(view, text.left(at));
    };
    RatioBench::measure(
        state,
        [&] {
            showAndSettle(first.view, text.left(firstBegin));
            showAndSettle(last.view, text.left(lastBegin));
        },
        [&] { stream(last.view, lastBegin, lastEnd); }, [&] { stream(first.view, firstBegin, firstEnd); });
}
BENCHMARK(BM_StreamLastTenthOverFirst)->Unit(benchmark::kMillisecond)->Iterations(12);

// One streamed piece added to a long code block: the block is coloured and laid
// out again, so this cost follows the block's length.
void BM_CodeUpdate20KOver2K(benchmark::State &state)
{
    QString code;
    while (code.size() < 20 * 1024 + kStep)
        code += QStringLiteral("def lookup(table, key):\n    bucket = table[hash(key) % len(table)]  # find it\n"
                               "    return bucket.get(key, 'missing'), 42\n");
    const QString prefix = QStringLiteral("Intro\n\n```python\n");
    Balloon small;
    Balloon large;
    RatioBench::measure(
        state,
        [&] {
            showAndSettle(small.view, prefix + code.left(2 * 1024));
            showAndSettle(large.view, prefix + code.left(20 * 1024));
        },
        [&] { showAndSettle(large.view, prefix + code.left(20 * 1024 + kStep)); },
        [&] { showAndSettle(small.view, prefix + code.left(2 * 1024 + kStep)); });
}
BENCHMARK(BM_CodeUpdate20KOver2K)->Unit(benchmark::kMillisecond)->Iterations(30);

// One streamed piece at the end of a 20 KB answer against drawing that whole
// answer at once: a piece costs what its own block costs, not the answer.
void BM_PieceOverWholeAnswer(benchmark::State &state)
{
    const QString &text = answer();
    const QString before = text.left(text.size() - 40);
    Balloon streamed;
    Balloon whole;
    RatioBench::measure(
        state,
        [&] {
            showAndSettle(streamed.view, before);
            showAndSettle(whole.view, QString());
        },
        [&] { showAndSettle(streamed.view, text); }, [&] { showAndSettle(whole.view, text); });
}
BENCHMARK(BM_PieceOverWholeAnswer)->Unit(benchmark::kMillisecond)->Iterations(20);

// A finished answer set at once into a new view (the history shows answers so).
void BM_WholeAnswerAtOnce(benchmark::State &state)
{
    for (auto _ : state) {
        Balloon balloon;
        showAndSettle(balloon.view, answer());
    }
}
BENCHMARK(BM_WholeAnswerAtOnce)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return RatioBench::runWidgetBenchmarks(argc, argv,
                                           {
                                               {"one update in the last tenth / in the first tenth", "BM_StreamLastTenthOverFirst", 2.0},
                                               {"one piece into a 20 KB code block / into a 2 KB one", "BM_CodeUpdate20KOver2K", 6.0},
                                               {"one piece at the end of a 20 KB answer / the whole answer drawn", "BM_PieceOverWholeAnswer", 0.05},
                                           });
}
