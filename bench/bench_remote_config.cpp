// Reading the remote configuration: the strict reader must stay close to the cost
// of the JSON parse alone, for a full document in five languages and for one padded
// with thousands of keys it does not know.
#include "RatioReporter.h"
#include "service/RemoteConfigStore.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace {

// `english` is pasted in without escaping, so it must not contain a double quote, a backslash or a
// line break; any of these would make the document invalid JSON.
QByteArray localized(const char *english)
{
    return QByteArray(R"({"en":")") + english + R"(","ar":"نص عربي قصير","fr":"Un texte en français.",)"
           R"("es":"Un texto en español.","de":"Ein Text auf Deutsch."})";
}

QByteArray fullDocument(int unknownKeys)
{
    QByteArray section = R"({"latest":{"version":"1.4.0","url":"https://brindlark.app/download","notes":"https://brindlark.app/notes"},)"
                       R"("minimum":{"version":"0.9","message":)" + localized("Update now.") + "},"
                       R"("companion":{"status":"open","appStore":"https://apps.example.org/brindlark"},)"
                       R"("hosted":{"paused":true,"message":)" + localized("Paused for a moment.") + "},"
                       R"("defaultModel":"claude-sonnet-5-5",)"
                       R"("announcement":{"id":"a1","text":)" + localized("A new version is out.") +
                       R"(,"url":"https://brindlark.app/news","until":"2030-06-30T12:00:00.250+02:00"}})";
    QByteArray padding;
    // Every entry ends in a comma, which is valid because "schema" always follows; with 0 keys the
    // padding is empty and the document still parses. 5,000 keys add about 194 KB, all placed
    // ahead of the known ones.
    for (int i = 0; i < unknownKeys; ++i)
        padding += "\"unknown" + QByteArray::number(i) + "\":{\"a\":[1,2,3],\"b\":\"text\"},";
    return "{" + padding + R"("schema":1,"mac":)" + section + R"(,"linux":)" + section + "}";
}

void measureDecode(benchmark::State &state, const QByteArray &document)
{
    // Both sides get the same bytes and neither changes them, so the setup is empty and the ratio
    // shows what decode costs relative to a bare parse.
    RatioBench::measure(
        state, [] {}, [&] { benchmark::DoNotOptimize(RemoteConfigStore::decode(document)); },
        [&] { benchmark::DoNotOptimize(QJsonDocument::fromJson(document)); });
}

void BM_FullDocument(benchmark::State &state)
{
    // Static, so the document is built once even if the benchmark function is called again for
    // repetitions.
    static const QByteArray document = fullDocument(0);
    measureDecode(state, document);
}
BENCHMARK(BM_FullDocument)->Iterations(3000);

void BM_PaddedDocument(benchmark::State &state)
{
    static const QByteArray document = fullDocument(5000);
    measureDecode(state, document);
}
BENCHMARK(BM_PaddedDocument)->Iterations(100);

} // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    // The padded goal is the tighter one: nearly all of that document is keys the reader does not
    // know, which should add little to the parse.
    RatioBench::Reporter reporter({
        {"full five-language document: decode / JSON parse", "BM_FullDocument", 2.0},
        {"padded with 5,000 unknown keys: decode / JSON parse", "BM_PaddedDocument", 1.3},
    });
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return reporter.exitCode();
}
