// Cost of the checks every selection passes: the letter and CJK filters and the
// minimum-selection rule, against Qt's regular expressions and as the text grows.
#include "RatioReporter.h"

#include "core/SettingsEnums.h"
#include "core/TextFilters.h"

#include <benchmark/benchmark.h>

#include <QRegularExpression>
#include <QString>

namespace {

// Mixed prose: Latin with accents, punctuation, digits, some CJK and an emoji.
QString selection(int kilobytes)
{
    const QString piece = QStringLiteral("Die Straße führt 12 km nach Zürich — «très vite»! 東京は大きい。 "
                                         "Résumé: naïve café, 3.14 ≈ π; ok 👍\n");
    QString out;
    while (out.size() < kilobytes * 1024)
        out += piece;
    return out;
}

const QString &text100KB()
{
    static const QString text = selection(100);
    return text;
}

const QString &text1MB()
{
    static const QString text = selection(1024);
    return text;
}

void filterOurs(benchmark::State &state, const QString &text)
{
    for (auto _ : state) {
        QString kept = onlyAlphanumerics(text);
        benchmark::DoNotOptimize(kept);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()) * 2);
}

void filterRegex(benchmark::State &state, const QString &text)
{
    static const QRegularExpression notAlphanumeric(QStringLiteral("[^\\p{L}\\p{M}\\p{N}]+"));
    for (auto _ : state) {
        QString kept = text;
        kept.remove(notAlphanumeric);
        benchmark::DoNotOptimize(kept);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()) * 2);
}

void accepts(benchmark::State &state, const QString &text)
{
    const AppSettings::MinimumSelection minimum(AppSettings::MinimumSelection::FiveWords);
    for (auto _ : state) {
        bool ok = minimum.accepts(text);
        benchmark::DoNotOptimize(ok);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()) * 2);
}

} // namespace

int main(int argc, char **argv)
{
    RatioReporter::keepFreedMemory();
    benchmark::RegisterBenchmark("filters/alphanumerics 100KB/ours", [](benchmark::State &s) { filterOurs(s, text100KB()); })->Repetitions(5);
    benchmark::RegisterBenchmark("filters/alphanumerics 100KB/regex", [](benchmark::State &s) { filterRegex(s, text100KB()); })->Repetitions(5);
    benchmark::RegisterBenchmark("filters/accepts 100KB", [](benchmark::State &s) { accepts(s, text100KB()); })->Repetitions(5);
    benchmark::RegisterBenchmark("filters/accepts 1MB", [](benchmark::State &s) { accepts(s, text1MB()); })->Repetitions(5);

    benchmark::Initialize(&argc, argv);
    RatioReporter reporter({
        {"letters and digits of 100 KB, ours / QRegularExpression", "filters/alphanumerics 100KB/ours",
         "filters/alphanumerics 100KB/regex", 1.0},
        {"minimum-selection rule, 1 MB / 100 KB (ten times the text)", "filters/accepts 1MB", "filters/accepts 100KB",
         11.0},
    });
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
