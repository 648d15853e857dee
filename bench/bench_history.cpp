// History file and topic memory over a generated history of realistic size:
// 2000 cards, each a few hundred characters of selection and two or three
// turns of a few kilobytes. Each figure is measured in turns with its reference
// in the same run, and judged against its goal:
//   load (read + parse + decode)     vs  QJsonDocument::fromJson of the same bytes
//   save (encode + atomic write)     vs  QJsonDocument::toJson + the same atomic write
//   GUI-thread share of a save       vs  the whole save (encode + atomic write):
//     a save handed to the worker thread, and the next streamed piece of text,
//     which pays for the list's copy while the worker holds the snapshot
//   MemoryIndex::related over 2000   vs  a plain loop of 2000 cosines of the same vectors
//   MemoryIndex::rebuild over 4000   vs  over 2000
#include "HistoryGenerator.h"
#include "RatioReporter.h"

#include "history/CardStore.h"
#include "history/MemoryIndex.h"
#include "platform/Clock.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonDocument>
#include <QSaveFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

const QList<Card> &history()
{
    static const QList<Card> cards = HistoryGenerator::generate(CardStore::maximumCards);
    return cards;
}

struct Folder
{
    QTemporaryDir dir;
    QString file() const { return dir.path() + QStringLiteral("/cards.json"); }
};

Folder &folder()
{
    static Folder f;
    static bool written = [] {
        QFile out(f.file());
        out.open(QIODevice::WriteOnly);
        out.write(*Card::encodeList(history()));
        return true;
    }();
    (void)written;
    return f;
}

QByteArray fileBytes()
{
    QFile in(folder().file());
    in.open(QIODevice::ReadOnly);
    return in.readAll();
}

void parseOnly(const QByteArray &bytes)
{
    QJsonDocument document = QJsonDocument::fromJson(bytes);
    benchmark::DoNotOptimize(document);
}

void BM_LoadOverParse(benchmark::State &state)
{
    const QString dir = folder().dir.path();
    const QByteArray bytes = fileBytes();
    RatioBench::measure(
        state, [] {},
        [&] {
            CardStore store(Clock::system(), dir);
            store.load();
            if (store.cards().size() != CardStore::maximumCards)
                state.SkipWithError("history did not load");
            benchmark::DoNotOptimize(store.cards());
        },
        [&] { parseOnly(bytes); });
}
BENCHMARK(BM_LoadOverParse)->Iterations(10)->Unit(benchmark::kMillisecond);

void BM_SaveOverToJsonAndWrite(benchmark::State &state)
{
    QTemporaryDir dir;
    CardStore store(Clock::system(), dir.path());
    store.setCards(history());
    const QJsonDocument document = QJsonDocument::fromJson(fileBytes());
    RatioBench::measure(
        state, [] {},
        [&] {
            if (!store.save())
                state.SkipWithError("save failed");
        },
        [&] {
            const QByteArray bytes = document.toJson(QJsonDocument::Compact);
            QSaveFile file(dir.path() + QStringLiteral("/reference.json"));
            file.open(QIODevice::WriteOnly);
            file.write(bytes);
            file.commit();
        });
}
BENCHMARK(BM_SaveOverToJsonAndWrite)->Iterations(10)->Unit(benchmark::kMillisecond);

void BM_SaveGuiShare(benchmark::State &state)
{
    QTemporaryDir dir;
    CardStore store(Clock::system(), dir.path());
    store.setCards(history());
    Card streaming;
    streaming.id = QUuid::createUuid();
    Turn turn;
    turn.id = QUuid::createUuid();
    streaming.turns = {turn};
    store.append(streaming);
    RatioBench::measure(
        state, [&] { store.saver().waitForIdle(); },
        [&] {
            store.startSave();
            store.appendAnswerText(streaming.id, turn.id, QStringLiteral("a streamed piece "));
        },
        [&] {
            if (!store.save())
                state.SkipWithError("save failed");
        });
    store.saver().waitForIdle();
}
BENCHMARK(BM_SaveGuiShare)->Unit(benchmark::kMillisecond);

// An index over the history with every card embedded, as after a few minutes of running.
MemoryIndex &embeddedIndex(const QList<Card> &cards)
{
    static QHash<qsizetype, MemoryIndex *> indexes;
    MemoryIndex *&index = indexes[cards.size()];
    if (!index) {
        index = new MemoryIndex();
        while (index->vectorCount() < cards.size())
            index->rebuild(cards);
    }
    return *index;
}

const QString request = QStringLiteral(
    "Why does a photon carry momentum when it has no mass? The energy of light and the momentum of the wave "
    "are tied together in the field, which is what quantum theory says about the particle.");

void BM_RelatedOverCosineLoop(benchmark::State &state)
{
    const QList<Card> &cards = history();
    MemoryIndex &index = embeddedIndex(cards);
    const std::optional<QList<double>> query = index.embedding()->vector(request);
    const QHash<QUuid, QList<double>> table = index.vectors();
    QList<const QList<double> *> vectors;
    for (const Card &card : cards)
        vectors.append(&*table.constFind(card.id));
    RatioBench::measure(
        state, [] {},
        [&] {
            QList<MemoryIndex::Connection> found = index.related(request, cards, std::nullopt, 5);
            benchmark::DoNotOptimize(found);
        },
        [&] {
            double sum = 0;
            for (const QList<double> *vector : vectors)
                sum += MemoryIndex::cosine(&*query, vector);
            benchmark::DoNotOptimize(sum);
        });
}
BENCHMARK(BM_RelatedOverCosineLoop)->Iterations(200)->Unit(benchmark::kMicrosecond);

void BM_Rebuild4000Over2000(benchmark::State &state)
{
    static const QList<Card> doubled = history() + HistoryGenerator::generate(CardStore::maximumCards, 4002);
    const QList<Card> small = doubled.mid(0, CardStore::maximumCards);
    MemoryIndex &smallIndex = embeddedIndex(small);
    MemoryIndex &largeIndex = embeddedIndex(doubled);
    RatioBench::measure(
        state, [] {}, [&] { largeIndex.rebuild(doubled); }, [&] { smallIndex.rebuild(small); });
}
BENCHMARK(BM_Rebuild4000Over2000)->Iterations(20)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    // One untimed round of each large allocation first: the allocator's first
    // growth would otherwise be charged to whichever benchmark happens to run first.
    for (int i = 0; i < 2; ++i) {
        QJsonDocument warm = QJsonDocument::fromJson(fileBytes());
        CardStore store(Clock::system(), folder().dir.path());
        store.load();
    }
    RatioBench::Reporter reporter({
        {"load of 2000 cards / JSON parse of the same file", "BM_LoadOverParse", 2.0},
        {"save of 2000 cards / JSON write of the same document", "BM_SaveOverToJsonAndWrite", 2.0},
        {"GUI-thread time per save / whole save, 2000 cards", "BM_SaveGuiShare", 0.1},
        {"related answers over 2000 cards / 2000 plain cosines", "BM_RelatedOverCosineLoop", 2.0},
        {"topic memory rebuild, 4000 cards / 2000 (twice the cards)", "BM_Rebuild4000Over2000", 2.2},
    });
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return reporter.exitCode();
}
