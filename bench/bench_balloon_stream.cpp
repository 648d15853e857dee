// Streaming a long answer into an open balloon: every piece reaches the history,
// which the balloon's view follows at once (looking the card up, updating the
// turn's Markdown, measuring, laying out and painting). The main thread must stay
// free: the worst update well under half a 60 Hz frame, and an update near the
// end of a 20 KB answer about as cheap as one near its start.
#include "WidgetBench.h"

#include "FakeClock.h"
#include "FakeTimerSource.h"

#include "balloon/BalloonGeometry.h"
#include "balloon/BalloonHost.h"
#include "balloon/ui/BalloonView.h"
#include "history/CardStore.h"
#include "history/MemoryIndex.h"

#include <QTemporaryDir>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

constexpr int kPiece = 20;
constexpr int kAnswerBytes = 20 * 1024;
constexpr double kFrameSeconds = 1.0 / 60.0;

// The usual mix of an answer: headings, paragraphs with inline formatting, lists,
// code, tables and callouts.
const QString &answer()
{
    static const QString text = [] {
        QString out;
        for (int section = 1; out.size() < kAnswerBytes; ++section) {
            out += QStringLiteral("## Step %1\n\n").arg(section);
            out += QStringLiteral("A **balloon** shows the answer *while it streams*; `refresh()` looks the card up "
                                  "again and hands the new text to the turn's view, which redraws only what "
                                  "changed.\n\n");
            out += QStringLiteral("- look the card up\n- update the turn\n- measure the column\n\n");
            out += QStringLiteral("```cpp\nvoid refresh() {\n    const auto card = store.card(id);\n"
                                  "    content->showCard(card);\n}\n```\n\n");
            out += QStringLiteral("| part | cost |\n|---|---|\n| header | tiny |\n| turn | grows? |\n\n");
            out += QStringLiteral("**In short:** only the last block changes.\n\n");
        }
        return out.left(kAnswerBytes);
    }();
    return text;
}

// One open balloon over a history of its own, sized as its panel would be.
struct OpenBalloon
{
    FakeClock clock;
    FakeTimerSource timers{clock};
    QTemporaryDir folder;
    CardStore store{clock, folder.path()};
    MemoryIndex memory{nullptr};
    BalloonHost host;
    Card card;
    Turn turn;
    std::unique_ptr<BalloonState> state;
    std::unique_ptr<BalloonView> view;

    OpenBalloon()
    {
        card.id = QUuid::createUuid();
        card.snippet = QStringLiteral("How does the balloon keep up with a long answer?");
        card.source.appName = QStringLiteral("Firefox");
        turn.id = QUuid::createUuid();
        turn.state = TurnState::Streaming;
        card.turns.append(turn);
        store.append(card);
        state = std::make_unique<BalloonState>(card.id);
        view = std::make_unique<BalloonView>(*state, store, memory, host, timers, clock);
        state->onMeasure = [this](double chrome, double content) {
            view->resize(int(BalloonGeometry::width), int(BalloonGeometry::heightFor(chrome, content)));
        };
        view->resize(int(BalloonGeometry::width), int(BalloonGeometry::firstHeight));
        view->show();
        QCoreApplication::processEvents();
    }
};

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

double mean(const std::vector<double> &values, std::size_t begin, std::size_t end)
{
    double sum = 0;
    for (std::size_t i = begin; i < end; ++i)
        sum += values[i];
    return end > begin ? sum / double(end - begin) : 0;
}

// Each iteration streams the whole answer into a new balloon; the counters keep
// the least disturbed iteration of each figure.
void BM_StreamIntoBalloon(benchmark::State &state)
{
    const QString &text = answer();
    double worst = 1e9;
    double middle = 1e9;
    double growth = 1e9;
    for (auto _ : state) {
        OpenBalloon balloon;
        std::vector<double> updates;
        updates.reserve(std::size_t(text.size() / kPiece + 1));
        for (qsizetype at = 0; at < text.size(); at += kPiece) {
            const QString piece = text.mid(at, kPiece);
            const double start = RatioBench::threadSeconds();
            balloon.store.appendAnswerText(balloon.card.id, balloon.turn.id, piece);
            QCoreApplication::processEvents();
            updates.push_back(RatioBench::threadSeconds() - start);
        }
        const std::size_t n = updates.size();
        worst = std::min(worst, *std::max_element(updates.begin(), updates.end()));
        middle = std::min(middle, median(updates));
        growth = std::min(growth, mean(updates, n * 9 / 10, n) / mean(updates, 0, n / 10));
    }
    state.counters["worst_ms"] = worst * 1e3;
    state.counters["median_ms"] = middle * 1e3;
    state.counters["worst_over_frame"] = worst / kFrameSeconds;
    state.counters["median_over_frame"] = middle / kFrameSeconds;
    state.counters["ratio"] = growth;
}
BENCHMARK(BM_StreamIntoBalloon)->Unit(benchmark::kMillisecond)->Iterations(3);

// The worst update against a 60 Hz frame, reported through the ratio table.
void BM_WorstUpdateOverFrame(benchmark::State &state)
{
    const QString &text = answer();
    double worst = 1e9;
    for (auto _ : state) {
        OpenBalloon balloon;
        double iterationWorst = 0;
        for (qsizetype at = 0; at < text.size(); at += kPiece) {
            const double start = RatioBench::threadSeconds();
            balloon.store.appendAnswerText(balloon.card.id, balloon.turn.id, text.mid(at, kPiece));
            QCoreApplication::processEvents();
            iterationWorst = std::max(iterationWorst, RatioBench::threadSeconds() - start);
        }
        worst = std::min(worst, iterationWorst);
    }
    state.counters["ratio"] = worst / kFrameSeconds;
}
BENCHMARK(BM_WorstUpdateOverFrame)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char **argv)
{
    return RatioBench::runWidgetBenchmarks(argc, argv,
                                           {
                                               {"update in the last tenth / in the first tenth (20 KB, 20-char pieces)", "BM_StreamIntoBalloon", 2.0},
                                               {"worst update / 16.7 ms frame", "BM_WorstUpdateOverFrame", 0.5},
                                           });
}
