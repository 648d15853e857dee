// History file and topic memory over a generated history of realistic size:
// 2000 cards, each a few hundred characters of selection and two or three
// turns of a few kilobytes. Each figure comes with its reference from the same
// run:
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

void BM_ParseOnly(benchmark::State &state)
{
    const QByteArray bytes = fileBytes();
    for (auto _ : state) {
        QJsonDocument document = QJsonDocument::fromJson(bytes);
        benchmark::DoNotOptimize(document);
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
}
BENCHMARK(BM_ParseOnly)->Unit(benchmark::kMillisecond);

void BM_Load(benchmark::State &state)
{
    const QString dir = folder().dir.path();
    for (auto _ : state) {
        CardStore store(Clock::system(), dir);
        store.load();
        if (store.cards().size() != CardStore::maximumCards)
            state.SkipWithError("history did not load");
        benchmark::DoNotOptimize(store.cards());
    }
}
BENCHMARK(BM_Load)->Unit(benchmark::kMillisecond);

void BM_ToJsonAndWrite(benchmark::State &state)
{
    QTemporaryDir dir;
    const QJsonDocument document = QJsonDocument::fromJson(fileBytes());
    for (auto _ : state) {
        const QByteArray bytes = document.toJson(QJsonDocument::Compact);
        QSaveFile file(dir.path() + QStringLiteral("/cards.json"));
        file.open(QIODevice::WriteOnly);
        file.write(bytes);
        file.commit();
    }
}
BENCHMARK(BM_ToJsonAndWrite)->Unit(benchmark::kMillisecond);

void BM_Save(benchmark::State &state)
{
    QTemporaryDir dir;
    CardStore store(Clock::system(), dir.path());
    store.setCards(history());
    for (auto _ : state) {
        if (!store.save())
            state.SkipWithError("save failed");
    }
}
BENCHMARK(BM_Save)->Unit(benchmark::kMillisecond);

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

void BM_CosineLoop(benchmark::State &state)
{
    const QList<Card> &cards = history();
    MemoryIndex &index = embeddedIndex(cards);
    const std::optional<QList<double>> query = index.embedding()->vector(request);
    const QHash<QUuid, QList<double>> table = index.vectors();
    QList<const QList<double> *> vectors;
    for (const Card &card : cards)
        vectors.append(&*table.constFind(card.id));
    for (auto _ : state) {
        double sum = 0;
        for (const QList<double> *vector : vectors)
            sum += MemoryIndex::cosine(&*query, vector);
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_CosineLoop)->Unit(benchmark::kMicrosecond);

void BM_Related(benchmark::State &state)
{
    const QList<Card> &cards = history();
    MemoryIndex &index = embeddedIndex(cards);
    for (auto _ : state) {
        QList<MemoryIndex::Connection> found = index.related(request, cards, std::nullopt, 5);
        benchmark::DoNotOptimize(found);
    }
}
BENCHMARK(BM_Related)->Unit(benchmark::kMicrosecond);

void BM_Rebuild(benchmark::State &state)
{
    static const QList<Card> doubled = history() + HistoryGenerator::generate(CardStore::maximumCards, 4002);
    const QList<Card> cards = doubled.mid(0, state.range(0));
    MemoryIndex &index = embeddedIndex(cards);
    for (auto _ : state)
        index.rebuild(cards);
}
BENCHMARK(BM_Rebuild)->Arg(2000)->Arg(4000)->Unit(benchmark::kMillisecond);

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
        {"GUI-thread time per save / whole save, 2000 cards", "BM_SaveGuiShare", 0.1},
    });
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
