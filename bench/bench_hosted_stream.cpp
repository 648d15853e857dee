// A long hosted answer: a recorded-shape stream of about 2 MB from a loopback server
// through the hosted engine. The main thread must spend as much per event at the end
// of the answer as at its start, and the whole stream must cost about what the
// Anthropic engine costs for the same bytes. The server runs on a thread of its own,
// so only the program's side is measured.
#include "FakeHttpServer.h"
#include "RatioReporter.h"
#include "engines/AnthropicEngine.h"
#include "service/BrindlarkEngine.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>

#include <memory>

namespace {

QByteArray recording()
{
    static const char *const words[] = {"The ", "ledger ", "records ", "each ", "entry ", "twice, ", "once ",
                                        "as ", "debit ", "and ", "credit. ", "Grüße ", "— ", "光合作用 ", "🌿 ", "\\n\\n"};
    QByteArray out;
    out += "event: message_start\ndata: {\"type\":\"message_start\",\"message\":{\"id\":\"msg_01Bench\","
           "\"type\":\"message\",\"role\":\"assistant\",\"content\":[],\"model\":\"claude-sonnet-5-5\","
           "\"stop_reason\":null,\"usage\":{\"input_tokens\":812,\"output_tokens\":1}}}\n\n";
    out += "event: content_block_start\ndata: {\"type\":\"content_block_start\",\"index\":0,"
           "\"content_block\":{\"type\":\"text\",\"text\":\"\"}}\n\n";
    for (int i = 0; out.size() < 2 * 1024 * 1024; ++i) {
        if (i % 500 == 499)
            out += "event: ping\ndata: {\"type\": \"ping\"}\n\n";
        out += "event: content_block_delta\ndata: {\"type\":\"content_block_delta\",\"index\":0,"
               "\"delta\":{\"type\":\"text_delta\",\"text\":\"";
        out += words[i % std::size(words)];
        out += "\"}}\n\n";
    }
    out += "event: content_block_stop\ndata: {\"type\":\"content_block_stop\",\"index\":0}\n\n";
    out += "event: message_delta\ndata: {\"type\":\"message_delta\",\"delta\":{\"stop_reason\":\"end_turn\"},"
           "\"usage\":{\"output_tokens\":31000}}\n\n";
    out += "event: message_stop\ndata: {\"type\":\"message_stop\"}\n\n";
    return out;
}

// The loopback server on its own thread, answering both engines' paths with the stream.
struct Server
{
    QThread thread;
    FakeHttpServer *http = nullptr;
    QUrl base;

    Server()
    {
        thread.start();
        http = new FakeHttpServer;
        http->moveToThread(&thread);
        QMetaObject::invokeMethod(
            http,
            [this] {
                QList<QByteArray> pieces;
                const QByteArray bytes = recording();
                for (qsizetype at = 0; at < bytes.size(); at += 16384)
                    pieces << bytes.mid(at, 16384);
                const FakeHttpServer::Response response = FakeHttpServer::Response::stream(pieces);
                http->setResponse(QStringLiteral("/api/v1/answers"), response);
                http->setResponse(QStringLiteral("/v1/messages"), response);
                http->listen();
                base = http->url(QStringLiteral("/"));
            },
            Qt::BlockingQueuedConnection);
    }
    ~Server()
    {
        QMetaObject::invokeMethod(http, [this] { delete http; }, Qt::BlockingQueuedConnection);
        thread.quit();
        thread.wait();
    }
};

Server *g_server = nullptr;

Server &server()
{
    return *g_server;
}

EngineRequest request()
{
    EngineRequest r;
    r.system = QStringLiteral("You explain things.");
    r.messages = {{"user", "What is a ledger?"}};
    r.model = QStringLiteral("claude-sonnet-5-5");
    r.effort = QStringLiteral("low");
    return r;
}

// Runs one stream to its end; `onEvent` sees each event with the thread time so far.
template <typename OnEvent>
int runStream(AnswerEngine &engine, OnEvent onEvent)
{
    std::unique_ptr<EngineStream> stream = engine.stream(request());
    QEventLoop loop;
    int events = 0;
    QObject::connect(stream.get(), &EngineStream::received, &loop, [&](const EngineEvent &) {
        onEvent(events, RatioBench::threadSeconds());
        ++events;
    });
    QObject::connect(stream.get(), &EngineStream::ended, &loop, &QEventLoop::quit);
    loop.exec();
    return events;
}

void BM_HostedTenths(benchmark::State &state)
{
    BrindlarkEngine engine(QStringLiteral("tok"), server().base.toString(), [] {});
    const int total = runStream(engine, [](int, double) {});
    const int tenth = total / 10;
    double fastestFirst = 1e9;
    double fastestLast = 1e9;
    for (auto _ : state) {
        double previous = RatioBench::threadSeconds();
        double first = 0;
        double last = 0;
        runStream(engine, [&](int index, double now) {
            if (index > 0 && index <= tenth)
                first += now - previous;
            else if (index >= total - tenth)
                last += now - previous;
            previous = now;
        });
        fastestFirst = std::min(fastestFirst, first);
        fastestLast = std::min(fastestLast, last);
    }
    state.counters["first_ns_per_event"] = fastestFirst * 1e9 / tenth;
    state.counters["last_ns_per_event"] = fastestLast * 1e9 / tenth;
    state.counters["ratio"] = fastestLast / fastestFirst;
}
BENCHMARK(BM_HostedTenths)->Iterations(15)->Unit(benchmark::kMillisecond);

void BM_HostedVersusAnthropic(benchmark::State &state)
{
    BrindlarkEngine hosted(QStringLiteral("tok"), server().base.toString(), [] {});
    AnthropicEngine anthropic(QStringLiteral("sk-ant-bench"), server().base);
    RatioBench::measure(
        state, [] {}, [&] { runStream(hosted, [](int, double) {}); },
        [&] { runStream(anthropic, [](int, double) {}); });
}
BENCHMARK(BM_HostedVersusAnthropic)->Iterations(15)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    Server loopback;
    g_server = &loopback;
    RatioBench::keepFreedMemory();
    benchmark::Initialize(&argc, argv);
    RatioBench::Reporter reporter({
        {"main-thread time per event, last tenth / first tenth", "BM_HostedTenths", 1.2},
        {"whole stream, hosted / Anthropic engine", "BM_HostedVersusAnthropic", 1.15},
    });
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return reporter.exitCode();
}
