// The marker filter looks only at its held-back tail and the new piece, so the
// cost of one piece must not grow with the length of the answer so far: a piece
// at the end of a long answer costs what one at its start does, and so does a
// piece held back in an unfinished marker.
#include "RatioReporter.h"

#include "engines/DirectiveParser.h"

#include <benchmark/benchmark.h>

#include <QString>
#include <QStringList>

#include <algorithm>
#include <limits>

namespace {

constexpr int kPieces = 10000;
constexpr int kTenth = kPieces / 10;

// Short pieces as an engine streams them, with the odd bracket.
QStringList makeText(int pieces)
{
    const QStringList words = {QStringLiteral("The "), QStringLiteral("borrow "), QStringLiteral("checker [1] "),
                               QStringLiteral("allows "), QStringLiteral("one writer "), QStringLiteral("or many "),
                               QStringLiteral("readers.\n"), QStringLiteral("量子 "), QStringLiteral("🧪 ")};
    QStringList stream;
    for (int i = 0; i < pieces; ++i)
        stream.append(words.at(i % words.size()));
    return stream;
}

// The markers at the end, split over pieces as the model writes them.
const QStringList &closingMarkers()
{
    static const QStringList markers = {QStringLiteral("\n[[top"), QStringLiteral("ics: rust; borrow checker]]\n[[anim"),
                                        QStringLiteral("ate]]")};
    return markers;
}

qsizetype feed(DirectiveParser &parser, const QStringList &pieces, qsizetype from, qsizetype to)
{
    qsizetype shown = 0;
    for (qsizetype i = from; i < to; ++i)
        shown += parser.consume(pieces.at(i)).size();
    return shown;
}

// One pass over a 10,000-piece answer, timing its first and its last tenth on this
// thread's CPU clock; each keeps its fastest pass.
void BM_LastTenthOverFirst(benchmark::State &state)
{
    static const QStringList text = makeText(kPieces);
    double fastestFirst = std::numeric_limits<double>::infinity();
    double fastestLast = std::numeric_limits<double>::infinity();
    for (auto _ : state) {
        DirectiveParser parser;
        const double start = RatioBench::threadSeconds();
        benchmark::DoNotOptimize(feed(parser, text, 0, kTenth));
        const double firstDone = RatioBench::threadSeconds();
        benchmark::DoNotOptimize(feed(parser, text, kTenth, kPieces - kTenth));
        const double lastStart = RatioBench::threadSeconds();
        benchmark::DoNotOptimize(feed(parser, text, kPieces - kTenth, kPieces));
        const double end = RatioBench::threadSeconds();
        benchmark::DoNotOptimize(feed(parser, closingMarkers(), 0, closingMarkers().size()));
        if (!parser.animate || parser.topics.size() != 2)
            state.SkipWithError("the closing markers were not read");
        fastestFirst = std::min(fastestFirst, firstDone - start);
        fastestLast = std::min(fastestLast, end - lastStart);
    }
    state.counters["first_ns_per_piece"] = fastestFirst * 1e9 / kTenth;
    state.counters["last_ns_per_piece"] = fastestLast * 1e9 / kTenth;
    state.counters["ratio"] = fastestFirst > 0 ? fastestLast / fastestFirst : 0;
    state.SetItemsProcessed(state.iterations() * kPieces);
}
BENCHMARK(BM_LastTenthOverFirst)->Iterations(40)->Unit(benchmark::kMillisecond);

// Pieces held back in an unfinished remember marker (the tail stays within its
// 320-character bound), after a long answer against after a short one.
void BM_HeldTailLongAnswerOverShort(benchmark::State &state)
{
    static const QStringList text = makeText(kPieces);
    const QStringList held = [] {
        QStringList pieces{QStringLiteral("Sure. [[remember:")};
        for (int i = 0; i < 60; ++i)
            pieces.append(QStringLiteral("word "));
        return pieces;
    }();
    DirectiveParser afterLong;
    DirectiveParser afterShort;
    bool heldBack = true;
    RatioBench::measure(
        state,
        [&] {
            afterLong = DirectiveParser();
            afterShort = DirectiveParser();
            feed(afterLong, text, 0, kPieces);
            feed(afterShort, text, 0, 10);
        },
        [&] {
            benchmark::DoNotOptimize(feed(afterLong, held, 0, held.size()));
            heldBack = heldBack && !afterLong.pending.isEmpty();
        },
        [&] {
            benchmark::DoNotOptimize(feed(afterShort, held, 0, held.size()));
            heldBack = heldBack && !afterShort.pending.isEmpty();
        });
    if (!heldBack)
        state.SkipWithError("the unfinished marker was not held back");
}
BENCHMARK(BM_HeldTailLongAnswerOverShort)->Iterations(200)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    RatioBench::Reporter reporter({
        {"cost per piece, last tenth / first tenth of 10,000 pieces", "BM_LastTenthOverFirst", 1.2},
        {"held-back pieces after 10,000 pieces / after 10", "BM_HeldTailLongAnswerOverShort", 1.2},
    });
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return reporter.exitCode();
}
