// Colouring cost of code blocks: it must grow linearly with the length of the code.
#include "RatioReporter.h"

#include "balloon/SyntaxHighlighter.h"

#include <benchmark/benchmark.h>

#include <QString>

namespace {

QString cutTo(const QString &unit, qsizetype length)
{
    QString out = unit.repeated(length / unit.size() + 1);
    out.truncate(length);
    return out;
}

QString cppCode(qsizetype length, int variant)
{
    const QString unit = QStringLiteral(
        "// Counts the words of a text file, variant %1.\n"
        "#include <fstream>\n"
        "#include <string>\n"
        "/* A block comment\n   across two lines. */\n"
        "class WordCounter {\n"
        "public:\n"
        "    explicit WordCounter(std::string path) : m_path(std::move(path)) {}\n"
        "    int count() const {\n"
        "        std::ifstream in(m_path);\n"
        "        std::string word;\n"
        "        int n = 0;\n"
        "        while (in >> word) { if (word != \"the\") ++n; }\n"
        "        return n * 2 + 0x1F - 3.5e2;\n"
        "    }\n"
        "private:\n"
        "    std::string m_path; // where the text lives\n"
        "};\n\n").arg(variant);
    return cutTo(unit, length);
}

QString jsonCode(qsizetype length, int variant)
{
    const QString unit = QStringLiteral(
        "{\n"
        "  \"id\": %1,\n"
        "  \"name\": \"Widget \\\"Pro\\\"\",\n"
        "  \"price\": -12.50e+1,\n"
        "  \"tags\": [\"tools\", \"garden\", null, true, false],\n"
        "  \"dimensions\" : {\"width\": 10, \"height\": 20.5}\n"
        "},\n").arg(variant);
    return cutTo(unit, length);
}

void colour(const QList<QString> &calls, const QString &language)
{
    for (const QString &code : calls) {
        HighlightedCode result = SyntaxHighlighter::highlight(code, language, true);
        benchmark::DoNotOptimize(result);
    }
}

// Every call must colour, not find the last iteration's result.
void emptyCache()
{
    SyntaxHighlighter::cache().clear();
}

} // namespace

int main(int argc, char **argv)
{
    RatioBench::keepFreedMemory();
    const qsizetype limit = SyntaxHighlighter::sizeLimit;
    static const QList<QString> cppOne{cppCode(limit, 0)};
    static const QList<QString> cppTwo{cppCode(limit, 1), cppCode(limit, 2)};
    static const QList<QString> jsonOne{jsonCode(limit, 0)};
    static const QList<QString> jsonTwo{jsonCode(limit, 1), jsonCode(limit, 2)};

    benchmark::RegisterBenchmark("highlight/C++, 48000 in two calls against 24000 in one", [](benchmark::State &state) {
        const QString cpp = QStringLiteral("cpp");
        RatioBench::measure(state, emptyCache, [&] { colour(cppTwo, cpp); }, [&] { colour(cppOne, cpp); });
    });
    benchmark::RegisterBenchmark("highlight/JSON, 48000 in two calls against 24000 in one", [](benchmark::State &state) {
        const QString json = QStringLiteral("json");
        RatioBench::measure(state, emptyCache, [&] { colour(jsonTwo, json); }, [&] { colour(jsonOne, json); });
    });

    benchmark::Initialize(&argc, argv);
    RatioBench::Reporter reporter({
        {"C++: 48000 in two calls / 24000 in one", "highlight/C++, 48000 in two calls against 24000 in one", 2.1},
        {"JSON: 48000 in two calls / 24000 in one", "highlight/JSON, 48000 in two calls against 24000 in one", 2.1},
    });
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return reporter.exitCode();
}
