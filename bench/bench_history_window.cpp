// The history window over a generated history of 2000 cards. Each figure comes
// with its reference from the same run:
//   refilter and group 2000 cards (query matching nothing)  vs  one indexOf pass over the same texts
//   a streamed piece into the shown card, 2000 cards        vs  20 cards (without and with a query)
//   GraphLayout::build, 26 topics and 70 cards              vs  a plain loop over the same pairs
//   GraphLayout::build from 2000 cards                      vs  from 200 (70 picked either way)
//   the largest map layout                                  vs  a 16.7 ms frame
//   the window's first layout and paint, 2000 cards         vs  200 cards
#include "HistoryGenerator.h"
#include "WidgetBench.h"

#include "AppFixture.h"

#include "history/GraphLayout.h"
#include "history/LibraryList.h"
#include "library/LibraryView.h"
#include "library/LibraryWindowController.h"
#include "platform/OwnClipboard.h"

#include <cmath>

namespace {

const QList<Card> &history()
{
    static const QList<Card> cards = HistoryGenerator::generate(2000);
    return cards;
}

// A history window over a controller on the test fakes, with `count` cards.
struct Window
{
    AppFixture fixture;
    std::unique_ptr<OwnClipboard> clipboard;
    std::unique_ptr<LibraryWindowController> controller;
    QList<Card> cards;

    explicit Window(int count)
    {
        AppModel &model = fixture.build();
        clipboard = std::make_unique<OwnClipboard>(fixture.pasteboard, fixture.clock);
        controller = std::make_unique<LibraryWindowController>();
        controller->attach(model, clipboard.get());
        cards = history().mid(history().size() - count);
        // The shown card streams: its last turn is open.
        cards.last().turns.last().state = TurnState::Streaming;
        model.store().setCards(cards);
        model.memory().rebuild(cards);
        controller->show(cards.last().id);
        settle();
    }

    void settle()
    {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }

    void piece()
    {
        const Card &shown = cards.last();
        fixture.model->store().appendAnswerText(shown.id, shown.turns.last().id, QStringLiteral(" more words"));
        settle();
    }
};

void BM_RefilterNothingOverIndexOf(benchmark::State &state)
{
    LibraryList list;
    const QList<Card> &cards = history();
    // Every card folded once, as in a window that has been open a while.
    list.filteredCards(cards, std::nullopt, QStringLiteral("warm"));
    int round = 0;
    QString query;
    RatioBench::measure(
        state, [&] { query = QStringLiteral("zqxj%1").arg(++round); },
        [&] {
            const QList<Card> shown = list.filteredCards(cards, std::nullopt, query);
            benchmark::DoNotOptimize(LibraryList::daySections(shown));
        },
        [&] {
            qsizetype found = 0;
            for (const Card &card : cards) {
                found += QStringView(card.snippet).indexOf(query) >= 0;
                for (const Turn &turn : card.turns) {
                    found += QStringView(turn.answer).indexOf(query) >= 0;
                    if (turn.question)
                        found += QStringView(*turn.question).indexOf(query) >= 0;
                }
                for (const QString &topic : card.topics.value_or(QStringList()))
                    found += QStringView(topic).indexOf(query) >= 0;
            }
            benchmark::DoNotOptimize(found);
        });
}
BENCHMARK(BM_RefilterNothingOverIndexOf)->Unit(benchmark::kMillisecond)->Iterations(20);

void streamPiece(benchmark::State &state, const QString &query)
{
    Window large(2000);
    Window small(20);
    large.controller->state().setQuery(query);
    small.controller->state().setQuery(query);
    large.settle();
    small.settle();
    RatioBench::measure(
        state, [] {}, [&] { large.piece(); }, [&] { small.piece(); });
}

void BM_StreamPiece2000Over20(benchmark::State &state)
{
    streamPiece(state, QString());
}
BENCHMARK(BM_StreamPiece2000Over20)->Unit(benchmark::kMillisecond)->Iterations(30);

void BM_StreamPiece2000Over20WithQuery(benchmark::State &state)
{
    streamPiece(state, QStringLiteral("more words"));
}
BENCHMARK(BM_StreamPiece2000Over20WithQuery)->Unit(benchmark::kMillisecond)->Iterations(30);

QList<MemoryIndex::Topic> topics26()
{
    QList<MemoryIndex::Topic> topics;
    for (int i = 0; i < 26; ++i) {
        const QString name = QStringLiteral("Topic %1").arg(QChar(u'A' + i));
        topics.append({MemoryIndex::topicKey(name), name, 40 - i});
    }
    return topics;
}

// Cards filed under the 26 topics above.
QList<Card> filedCards(int count)
{
    QList<Card> cards = history().mid(0, count);
    for (int i = 0; i < cards.size(); ++i)
        cards[i].topics = QStringList{QStringLiteral("Topic %1").arg(QChar(u'A' + i % 26)),
                                      QStringLiteral("Topic %1").arg(QChar(u'A' + (i * 7) % 26))};
    return cards;
}

void BM_GraphBuildOverPlainLoop(benchmark::State &state)
{
    const QList<MemoryIndex::Topic> topics = topics26();
    const QList<Card> cards = filedCards(70);
    const QSizeF size(900, 700);
    const int nodes = 26 + 70;
    QList<double> xs(nodes), ys(nodes);
    for (int i = 0; i < nodes; ++i) {
        xs[i] = 450 + 300 * std::cos(i * 0.7);
        ys[i] = 350 + 250 * std::sin(i * 1.3);
    }
    RatioBench::measure(
        state, [] {}, [&] { benchmark::DoNotOptimize(GraphLayout::build(topics, cards, size)); },
        [&] {
            double sum = 0;
            for (int iteration = 0; iteration < GraphLayout::iterations; ++iteration)
                for (int u = 0; u < nodes; ++u)
                    for (int v = u + 1; v < nodes; ++v) {
                        const double dx = xs[u] - xs[v];
                        const double dy = ys[u] - ys[v];
                        const double d = std::sqrt(dx * dx + dy * dy);
                        sum += dx / (d + iteration);
                    }
            benchmark::DoNotOptimize(sum);
        });
}
BENCHMARK(BM_GraphBuildOverPlainLoop)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_GraphBuild2000Over200(benchmark::State &state)
{
    const QList<MemoryIndex::Topic> topics = topics26();
    const QList<Card> large = filedCards(2000);
    const QList<Card> small = filedCards(200);
    const QSizeF size(900, 700);
    RatioBench::measure(
        state, [] {}, [&] { benchmark::DoNotOptimize(GraphLayout::build(topics, large, size)); },
        [&] { benchmark::DoNotOptimize(GraphLayout::build(topics, small, size)); });
}
BENCHMARK(BM_GraphBuild2000Over200)->Unit(benchmark::kMillisecond)->Iterations(20);

// The largest layout (26 topics, 70 cards, a large window) against one frame at 60 Hz.
void BM_LargestLayoutOverFrame(benchmark::State &state)
{
    const QList<MemoryIndex::Topic> topics = topics26();
    const QList<Card> cards = filedCards(2000);
    double fastest = std::numeric_limits<double>::infinity();
    for (auto _ : state) {
        const double start = RatioBench::threadSeconds();
        benchmark::DoNotOptimize(GraphLayout::build(topics, cards, QSizeF(3000, 2000)));
        fastest = std::min(fastest, RatioBench::threadSeconds() - start);
    }
    state.counters["top_us"] = fastest * 1e6;
    state.counters["bottom_us"] = 16700;
    state.counters["ratio"] = fastest / 0.0167;
}
BENCHMARK(BM_LargestLayoutOverFrame)->Unit(benchmark::kMillisecond)->Iterations(20);

void firstPaint(int count)
{
    Window window(count);
    benchmark::DoNotOptimize(window.controller->window()->grab());
}

void BM_FirstPaint2000Over200(benchmark::State &state)
{
    // Both histories folded and formatted once before, as after the first opening.
    firstPaint(2000);
    firstPaint(200);
    RatioBench::measure(
        state, [] {}, [] { firstPaint(2000); }, [] { firstPaint(200); });
}
BENCHMARK(BM_FirstPaint2000Over200)->Unit(benchmark::kMillisecond)->Iterations(8);

} // namespace

int main(int argc, char **argv)
{
    return RatioBench::runWidgetBenchmarks(
        argc, argv,
        {
            {"refilter and group 2000 (no match) / one indexOf pass", "BM_RefilterNothingOverIndexOf", 3.0},
            {"streamed piece, window open, 2000 cards / 20", "BM_StreamPiece2000Over20", 1.5},
            {"streamed piece with a query, 2000 cards / 20", "BM_StreamPiece2000Over20WithQuery", 1.5},
            {"GraphLayout::build (26 topics, 70 cards) / plain loop", "BM_GraphBuildOverPlainLoop", 3.0},
            {"GraphLayout::build from 2000 cards / from 200", "BM_GraphBuild2000Over200", 1.3},
            {"largest map layout / a 16.7 ms frame", "BM_LargestLayoutOverFrame", 0.5},
            {"first layout and paint, 2000 cards / 200", "BM_FirstPaint2000Over200", 1.5},
        });
}
