// Streaming an answer into the answer view: one update (the whole text so far
// handed to the view, laid out and painted) should cost about the same near the
// end of a long answer as near its start, because only the blocks that changed
// are drawn again.
#include "RatioReporter.h"

#include "balloon/ui/MarkdownView.h"
#include "platform/Appearance.h"

#include <QApplication>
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

// Each iteration streams the steps of one tenth of the answer; the view starts
// each iteration showing the text up to that tenth (set outside the timing).
void streamTenth(benchmark::State &state, int tenth)
{
    Balloon balloon;
    const QString &text = answer();
    const int begin = text.size() * tenth / 10;
    const int end = text.size() * (tenth + 1) / 10;
    balloon.view->setText(text.left(begin));
    QCoreApplication::sendPostedEvents();
    for (auto _ : state) {
        state.PauseTiming();
        balloon.view->setText(text.left(begin));
        QCoreApplication::sendPostedEvents();
        state.ResumeTiming();
        for (int at = begin + kStep; at <= end; at += kStep) {
            balloon.view->setText(text.left(at));
            QCoreApplication::sendPostedEvents();
        }
    }
}

void BM_StreamFirstTenth(benchmark::State &state)
{
    streamTenth(state, 0);
}
BENCHMARK(BM_StreamFirstTenth)->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(false);

void BM_StreamLastTenth(benchmark::State &state)
{
    streamTenth(state, 9);
}
BENCHMARK(BM_StreamLastTenth)->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(false);

// The same answer set at once, from nothing: what a view costs that is made for a finished answer.
void BM_WholeAnswerAtOnce(benchmark::State &state)
{
    for (auto _ : state) {
        Balloon balloon;
        balloon.view->setText(answer());
        QCoreApplication::sendPostedEvents();
    }
}
BENCHMARK(BM_WholeAnswerAtOnce)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Appearance::shared().force(false);
    RatioReporter::keepFreedMemory();
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter({
        {"one update in the last tenth / in the first tenth", "BM_StreamLastTenth", "BM_StreamFirstTenth", 2.0},
    });
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
