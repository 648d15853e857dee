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

void filterOurs(const QString &text)
{
    QString kept = onlyAlphanumerics(text);
    benchmark::DoNotOptimize(kept);
}

void filterRegex(const QString &text)
{
    static const QRegularExpression notAlphanumeric(QStringLiteral("[^\\p{L}\\p{M}\\p{N}]+"));
    QString kept = text;
    kept.remove(notAlphanumeric);
    benchmark::DoNotOptimize(kept);
}

void accepts(const QString &text)
{
    const AppSettings::MinimumSelection minimum(AppSettings::MinimumSelection::FiveWords);
    bool ok = minimum.accepts(text);
    benchmark::DoNotOptimize(ok);
}

void nothing() {}

} // namespace

int main(int argc, char **argv)
{
    RatioBench::keepFreedMemory();
    benchmark::RegisterBenchmark("filters/letters and digits of 100KB, ours against QRegularExpression",
                                 [](benchmark::State &state) {
                                     RatioBench::measure(state, nothing, [] { filterOurs(text100KB()); },
                                                         [] { filterRegex(text100KB()); });
                                 });
    benchmark::RegisterBenchmark("filters/minimum selection, 1MB against 100KB", [](benchmark::State &state) {
        RatioBench::measure(state, nothing, [] { accepts(text1MB()); }, [] { accepts(text100KB()); });
    });

    benchmark::Initialize(&argc, argv);
    RatioBench::Reporter reporter({
        {"letters and digits of 100 KB, ours / QRegularExpression",
         "filters/letters and digits of 100KB, ours against QRegularExpression", 1.0},
        // The rule stops counting once the answer is known: a longer text costs no more.
        {"minimum-selection rule, 1 MB / 100 KB (ten times the text)", "filters/minimum selection, 1MB against 100KB",
         1.5},
    });
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return reporter.exitCode();
}
