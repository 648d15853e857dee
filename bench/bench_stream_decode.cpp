// Decoding a long streamed answer: the line reader and the event decoder must cost the
// same per event at the end of a 2 MB stream as at its start (nothing grows with the
// answer), and the whole decode must stay close to the cost of the JSON parse alone.
// The ratios are judged after the benchmarks.
#include "RatioReporter.h"

#include "engines/SseLineReader.h"
#include "engines/StreamEventDecoder.h"

#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QJsonDocument>
#include <QList>

#include <algorithm>
#include <cstdio>
#include <limits>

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

// One pass over the whole stream, timing its first and its last tenth: both are read
// as cold as a real stream is, so only a cost that grows with the answer can set them
// apart. Both are timed on this thread's CPU clock and each keeps its fastest pass,
// so other load on the machine moves neither.
void BM_Tenths(benchmark::State &state)
{
    const Recording &r = recording();
    double fastestFirst = std::numeric_limits<double>::infinity();
    double fastestLast = std::numeric_limits<double>::infinity();
    for (auto _ : state) {
        SseLineReader reader;
        StreamEventDecoder decoder;
        const double start = RatioBench::threadSeconds();
        benchmark::DoNotOptimize(decode(reader, decoder, 0, r.firstTenthEnd));
        const double firstDone = RatioBench::threadSeconds();
        benchmark::DoNotOptimize(decode(reader, decoder, r.firstTenthEnd, r.lastTenthStart));
        const double lastStart = RatioBench::threadSeconds();
        benchmark::DoNotOptimize(decode(reader, decoder, r.lastTenthStart, r.bytes.size()));
        const double end = RatioBench::threadSeconds();
        fastestFirst = std::min(fastestFirst, firstDone - start);
        fastestLast = std::min(fastestLast, end - lastStart);
    }
    const double first = fastestFirst / r.firstTenthEvents;
    const double last = fastestLast / r.lastTenthEvents;
    state.counters["first_ns_per_event"] = first * 1e9;
    state.counters["last_ns_per_event"] = last * 1e9;
    state.counters["ratio"] = first > 0 ? last / first : 0;
}
BENCHMARK(BM_Tenths)->Iterations(30)->Unit(benchmark::kMillisecond);

// The whole decode against the reference: only the JSON of each data line, parsed
// with QJsonDocument.
void BM_WholeDecodeOverJsonParse(benchmark::State &state)
{
    const Recording &r = recording();
    RatioBench::measure(
        state, [] {},
        [&] {
            SseLineReader reader;
            StreamEventDecoder decoder;
            benchmark::DoNotOptimize(decode(reader, decoder, 0, r.bytes.size()));
        },
        [&] {
            qsizetype objects = 0;
            for (const QByteArrayView json : r.jsonPayloads)
                objects += QJsonDocument::fromJson(QByteArray::fromRawData(json.data(), json.size())).isObject();
            benchmark::DoNotOptimize(objects);
        });
    state.SetBytesProcessed(state.iterations() * r.bytes.size());
}
BENCHMARK(BM_WholeDecodeOverJsonParse)->Iterations(15)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    const Recording &r = recording();
    std::printf("stream: %lld bytes, %lld data lines; first tenth %d events, last tenth %d events\n",
                (long long)r.bytes.size(), (long long)r.jsonPayloads.size(), r.firstTenthEvents,
                r.lastTenthEvents);
    RatioBench::Reporter reporter({
        {"time per event, last tenth / first tenth of a 2 MB stream", "BM_Tenths", 1.2},
        {"whole decode / JSON parse of the data lines alone", "BM_WholeDecodeOverJsonParse", 2.0},
    });
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return reporter.exitCode();
}
