// Decoding a long streamed answer: the line reader and the event decoder must cost the
// same per event at the end of a 2 MB stream as at its start (nothing grows with the
// answer), and the whole decode must stay close to the cost of the JSON parse alone.
// The ratios are printed after the benchmarks.
#include "engines/SseLineReader.h"
#include "engines/StreamEventDecoder.h"

#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QJsonDocument>
#include <QList>

#include <chrono>
#include <cstdio>
#include <map>
#include <string>

namespace {

constexpr qsizetype kChunk = 4096; // about what one network read hands over

struct Recording
{
    QByteArray bytes;
    qsizetype firstTenthEnd = 0;  // the end of the event that crosses 10 %
    qsizetype lastTenthStart = 0; // the end of the event that crosses 90 %
    QList<QByteArrayView> jsonPayloads;
    int firstTenthEvents = 0;
    int lastTenthEvents = 0;
};

// A recorded-shape answer of about 2 MB: message start, a text block of many small
// deltas with the odd ping, then the stop events.
Recording makeRecording()
{
    static const char *const words[] = {"The ", "ledger ", "records ", "each ", "entry ", "twice, ",
                                        "once ", "as ", "debit ", "and ", "once ", "as ", "credit. ",
                                        "Grüße ", "— ", "光合作用 ", "🌿 ", "\\n\\n", "\\\"quoted\\\" "};
    Recording r;
    QByteArray &out = r.bytes;
    out += "event: message_start\ndata: {\"type\":\"message_start\",\"message\":{\"id\":\"msg_01Bench\","
           "\"type\":\"message\",\"role\":\"assistant\",\"content\":[],\"model\":\"claude-sonnet-5-5\","
           "\"stop_reason\":null,\"stop_sequence\":null,\"usage\":{\"input_tokens\":812,\"output_tokens\":1}}}\n\n";
    out += "event: content_block_start\ndata: {\"type\":\"content_block_start\",\"index\":0,"
           "\"content_block\":{\"type\":\"text\",\"text\":\"\"}}\n\n";
    int i = 0;
    while (out.size() < 2 * 1024 * 1024) {
        if (i % 500 == 499)
            out += "event: ping\ndata: {\"type\": \"ping\"}\n\n";
        out += "event: content_block_delta\ndata: {\"type\":\"content_block_delta\",\"index\":0,"
               "\"delta\":{\"type\":\"text_delta\",\"text\":\"";
        out += words[i % std::size(words)];
        out += "\"}}\n\n";
        ++i;
    }
    out += "event: content_block_stop\ndata: {\"type\":\"content_block_stop\",\"index\":0}\n\n";
    out += "event: message_delta\ndata: {\"type\":\"message_delta\",\"delta\":{\"stop_reason\":\"end_turn\","
           "\"stop_sequence\":null},\"usage\":{\"output_tokens\":31000}}\n\n";
    out += "event: message_stop\ndata: {\"type\":\"message_stop\"}\n\n";

    r.firstTenthEnd = out.indexOf("\n\n", out.size() / 10) + 2;
    r.lastTenthStart = out.indexOf("\n\n", out.size() * 9 / 10) + 2;
    for (qsizetype at = out.indexOf("data: "); at >= 0; at = out.indexOf("data: ", at + 1)) {
        const qsizetype end = out.indexOf('\n', at);
        r.jsonPayloads.append(QByteArrayView(out).sliced(at + 6, end - at - 6));
        if (at < r.firstTenthEnd)
            ++r.firstTenthEvents;
        if (at >= r.lastTenthStart)
            ++r.lastTenthEvents;
    }
    return r;
}

const Recording &recording()
{
    static const Recording r = makeRecording();
    return r;
}

// Feeds bytes [from, to) in network-sized chunks; returns the events decoded.
qsizetype decode(SseLineReader &reader, StreamEventDecoder &decoder, qsizetype from, qsizetype to)
{
    const QByteArrayView all(recording().bytes);
    qsizetype events = 0;
    for (qsizetype at = from; at < to; at += kChunk) {
        reader.feed(all.sliced(at, qMin(kChunk, to - at)), [&](QByteArrayView line) {
            events += decoder.decodeLine(line).events.size();
            return true;
        });
    }
    return events;
}

using Clock = std::chrono::steady_clock;

// One pass over the whole stream, timing its first and its last tenth: both are read
// as cold as a real stream is, so only a cost that grows with the answer can set them apart.
void BM_Tenths(benchmark::State &state)
{
    const Recording &r = recording();
    double firstSeconds = 0;
    double lastSeconds = 0;
    for (auto _ : state) {
        SseLineReader reader;
        StreamEventDecoder decoder;
        const auto start = Clock::now();
        benchmark::DoNotOptimize(decode(reader, decoder, 0, r.firstTenthEnd));
        const auto firstDone = Clock::now();
        benchmark::DoNotOptimize(decode(reader, decoder, r.firstTenthEnd, r.lastTenthStart));
        const auto lastStart = Clock::now();
        benchmark::DoNotOptimize(decode(reader, decoder, r.lastTenthStart, r.bytes.size()));
        const auto end = Clock::now();
        firstSeconds += std::chrono::duration<double>(firstDone - start).count();
        lastSeconds += std::chrono::duration<double>(end - lastStart).count();
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
    }
    const double iterations = double(state.iterations());
    state.counters["first_ns_per_event"] = firstSeconds * 1e9 / iterations / r.firstTenthEvents;
    state.counters["last_ns_per_event"] = lastSeconds * 1e9 / iterations / r.lastTenthEvents;
}
BENCHMARK(BM_Tenths)->UseManualTime()->Repetitions(7)->Unit(benchmark::kMillisecond);

void BM_WholeDecode(benchmark::State &state)
{
    const Recording &r = recording();
    for (auto _ : state) {
        SseLineReader reader;
        StreamEventDecoder decoder;
        benchmark::DoNotOptimize(decode(reader, decoder, 0, r.bytes.size()));
    }
    state.SetBytesProcessed(state.iterations() * r.bytes.size());
}
BENCHMARK(BM_WholeDecode)->Repetitions(7)->Unit(benchmark::kMillisecond);

// The reference: only the JSON of each data line, parsed with QJsonDocument.
void BM_JsonParseOnly(benchmark::State &state)
{
    const Recording &r = recording();
    for (auto _ : state) {
        qsizetype objects = 0;
        for (const QByteArrayView json : r.jsonPayloads)
            objects += QJsonDocument::fromJson(QByteArray::fromRawData(json.data(), json.size())).isObject();
        benchmark::DoNotOptimize(objects);
    }
    state.SetBytesProcessed(state.iterations() * r.bytes.size());
}
BENCHMARK(BM_JsonParseOnly)->Repetitions(7)->Unit(benchmark::kMillisecond);

// Keeps the shortest real time per iteration of each benchmark's repetitions, in
// nanoseconds, for the ratios: the minimum is the measure least moved by other load.
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &run : runs) {
            if (run.run_type != Run::RT_Iteration)
                continue;
            for (const char *counter : {"first_ns_per_event", "last_ns_per_event"}) {
                const auto value = run.counters.find(counter);
                if (value == run.counters.end())
                    continue;
                const auto known = times.find(counter);
                if (known == times.end() || value->second.value < known->second)
                    times[counter] = value->second.value;
            }
        }
        std::vector<Run> shown; // the console shows the aggregates only
        for (const Run &run : runs) {
            if (run.run_type != Run::RT_Iteration) {
                shown.push_back(run);
                continue;
            }
            const double ns = run.GetAdjustedRealTime() * benchmark::GetTimeUnitMultiplier(benchmark::kNanosecond)
                              / benchmark::GetTimeUnitMultiplier(run.time_unit);
            const auto known = times.find(run.run_name.function_name);
            if (known == times.end() || ns < known->second)
                times[run.run_name.function_name] = ns;
        }
        ConsoleReporter::ReportRuns(shown);
    }
    std::map<std::string, double> times;
};

} // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    const Recording &r = recording();
    std::printf("ratios use the fastest of each benchmark's repetitions\n");
    std::printf("stream: %lld bytes, %lld data lines; first tenth %d events, last tenth %d events\n",
                (long long)r.bytes.size(), (long long)r.jsonPayloads.size(), r.firstTenthEvents,
                r.lastTenthEvents);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    auto time = [&](const char *name) {
        const auto found = reporter.times.find(name);
        return found == reporter.times.end() ? 0.0 : found->second;
    };
    const double first = time("first_ns_per_event");
    const double last = time("last_ns_per_event");
    const double whole = time("BM_WholeDecode");
    const double json = time("BM_JsonParseOnly");
    if (first > 0 && json > 0) {
        std::printf("per event: first tenth %.1f ns, last tenth %.1f ns; last/first = %.2f (goal <= 1.2)\n",
                    first, last, last / first);
        std::printf("whole decode / JSON parse only = %.2f (goal <= 2.0)\n", whole / json);
    }
    benchmark::Shutdown();
    return 0;
}
