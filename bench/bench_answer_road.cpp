// The controller's own cost per streamed piece (marker filter, store append,
// companion delta batching) must not grow with the answer: a 20 KB answer
// streamed in 20-character pieces, its last tenth timed against its first tenth
// in the same pass. Goal: last/first <= 1.2.
#include "../tests/app/AppFixture.h"
#include "RatioReporter.h"

#include "engines/AnswerEngine.h"
#include "platform/Log.h"

#include <QCoreApplication>
#include <QPointer>

#include <cstdio>

namespace {

constexpr int answerBytes = 20 * 1024;
constexpr int pieceLength = 20;
constexpr int pieceCount = answerBytes / pieceLength;
constexpr int tenth = pieceCount / 10;

// A stream the benchmark feeds by hand, as fast as it can.
class HandStream final : public EngineStream
{
public:
    bool push(const QString &piece) { return deliver(EngineEvent::text(piece)); }
    void end() { finish(); }

protected:
    void stopWork() override {}
};

class HandEngine final : public AnswerEngine
{
public:
    explicit HandEngine(QPointer<HandStream> &latest)
        : m_latest(latest)
    {
    }
    std::unique_ptr<EngineStream> stream(const EngineRequest &) override
    {
        auto stream = std::make_unique<HandStream>();
        m_latest = stream.get();
        return stream;
    }

private:
    QPointer<HandStream> &m_latest;
};

QStringList makePieces()
{
    // Prose, code and brackets, cut into pieces of 20 characters wherever they fall.
    const QString prose = QStringLiteral(
        "A closure keeps the variables of the scope it was made in [1], so `counter()` "
        "still sees `n` after makeCounter has returned.\n\n```js\nfunction makeCounter() {\n"
        "  let n = 0;\n  return () => ++n;\n}\n```\n- each call adds one\n- 量子 and 🧪 too\n");
    QString text;
    while (text.size() < answerBytes)
        text += prose;
    QStringList pieces;
    for (int i = 0; i < pieceCount; ++i)
        pieces << text.mid(qsizetype(i) * pieceLength, pieceLength);
    return pieces;
}

struct Rig
{
    AppFixture f;
    QPointer<HandStream> latest;
    AppModel *model = nullptr;

    Rig()
    {
        f.secrets.items.insert(QStringLiteral("anthropic-api-key"), QStringLiteral("sk-bench"));
        f.storeSettings(QStringLiteral("[General]\nengineKind=apiKey\nuseMemory=false\nmotion=false\n"));
        f.engines.make = [this] { return std::make_unique<HandEngine>(latest); };
        model = &f.build();
    }

    // A fresh answer, started and waiting for its first piece.
    void startAnswer()
    {
        model->store().setCards({});
        f.link.broadcasts.clear();
        model->ask(QStringLiteral("closures"),
                   CardSource{QStringLiteral("Firefox"), std::nullopt, CardSource::Kind::Selection},
                   BrindMode::Explain, std::nullopt);
        QCoreApplication::processEvents();
    }

    // One piece as the event loop hands it over; the companions' 40 ms window
    // passes every two pieces, so batches are sent along the way.
    void piece(const QString &text, int index)
    {
        latest->push(text);
        if (index % 2 == 1)
            f.timers.advance(20);
    }

    void endAnswer()
    {
        latest->push(QStringLiteral("\n[[topics: closures; javascript]]"));
        latest->end();
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
    }
};

void BM_AnswerTenths(benchmark::State &state)
{
    static Rig rig;
    static const QStringList pieces = makePieces();
    double fastestFirst = std::numeric_limits<double>::infinity();
    double fastestLast = std::numeric_limits<double>::infinity();
    for (auto _ : state) {
        rig.startAnswer();
        const double start = RatioBench::threadSeconds();
        for (int i = 0; i < tenth; ++i)
            rig.piece(pieces[i], i);
        const double firstDone = RatioBench::threadSeconds();
        for (int i = tenth; i < pieceCount - tenth; ++i)
            rig.piece(pieces[i], i);
        const double lastStart = RatioBench::threadSeconds();
        for (int i = pieceCount - tenth; i < pieceCount; ++i)
            rig.piece(pieces[i], i);
        const double end = RatioBench::threadSeconds();
        rig.endAnswer();
        fastestFirst = std::min(fastestFirst, firstDone - start);
        fastestLast = std::min(fastestLast, end - lastStart);
    }
    state.counters["first_ns_per_piece"] = fastestFirst * 1e9 / tenth;
    state.counters["last_ns_per_piece"] = fastestLast * 1e9 / tenth;
    state.counters["ratio"] = fastestFirst > 0 ? fastestLast / fastestFirst : 0;
}
BENCHMARK(BM_AnswerTenths)->Iterations(60)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    RatioBench::keepFreedMemory();
    // Two log lines per answer would only time the terminal.
    Logger::setSink([](Logger::Level, const QString &, const QString &) {});
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    std::printf("answer: %d bytes in %d pieces of %d characters; tenths of %d pieces\n", answerBytes, pieceCount,
                pieceLength, tenth);
    RatioBench::Reporter reporter({{"controller cost per piece, last tenth / first tenth", "BM_AnswerTenths", 1.2}});
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return reporter.exitCode();
}
