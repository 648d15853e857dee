// The marker filter looks only at its held-back tail and the new piece, so the
// cost of one piece must not grow with the length of the answer so far.
// Compare items_per_second across the stream lengths: the ratio should stay near 1.
#include "engines/DirectiveParser.h"

#include <benchmark/benchmark.h>

#include <QString>
#include <QStringList>

namespace {

QStringList makeStream(int pieces)
{
    // Short pieces as an engine streams them, with the odd bracket, and
    // markers at the end as the model writes them.
    const QStringList words = {QStringLiteral("The "), QStringLiteral("borrow "), QStringLiteral("checker [1] "),
                               QStringLiteral("allows "), QStringLiteral("one writer "), QStringLiteral("or many "),
                               QStringLiteral("readers.\n"), QStringLiteral("量子 "), QStringLiteral("🧪 ")};
    QStringList stream;
    for (int i = 0; i < pieces; ++i)
        stream.append(words.at(i % words.size()));
    stream.append(QStringLiteral("\n[[top"));
    stream.append(QStringLiteral("ics: rust; borrow checker]]\n[[anim"));
    stream.append(QStringLiteral("ate]]"));
    return stream;
}

void BM_StreamThroughFilter(benchmark::State &state)
{
    const QStringList stream = makeStream(int(state.range(0)));
    for (auto _ : state) {
        DirectiveParser parser;
        qsizetype shown = 0;
        for (const QString &piece : stream)
            shown += parser.consume(piece).size();
        benchmark::DoNotOptimize(shown);
    }
    state.SetItemsProcessed(state.iterations() * stream.size());
}
BENCHMARK(BM_StreamThroughFilter)->Arg(100)->Arg(1000)->Arg(10000);

// A long tail that is held back piece after piece (an unfinished remember
// marker) costs at most the 320-character bound per piece.
void BM_HeldTail(benchmark::State &state)
{
    for (auto _ : state) {
        DirectiveParser parser;
        parser.consume(QStringLiteral("Sure. [[remember:"));
        for (int i = 0; i < 60; ++i)
            benchmark::DoNotOptimize(parser.consume(QStringLiteral("word ")));
    }
    state.SetItemsProcessed(state.iterations() * 61);
}
BENCHMARK(BM_HeldTail);

} // namespace

BENCHMARK_MAIN();
