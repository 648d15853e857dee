// The companion link against the plainest use of the same TLS: how much the
// framing, the message decoding and the link server's bookkeeping cost.
//   - pipelined ping and pong through LinkServer vs a raw framed echo on a
//     QSslServer with the same settings (CPU time of the serving thread);
//   - one broadcast to 8 companions vs encoding the message once and writing
//     its frame to 8 raw TLS sockets;
//   - heap in use per linked companion vs per raw accepted socket (clients in a
//     child process), and after 100 000 frames vs after 10 000 on one link.
// Clients run on another thread (or process); the ratios are printed at the end.
#include "RatioReporter.h"

#include "companion/FramedConnection.h"
#include "companion/LinkServer.h"
#include "companion/MacMessage.h"
#include "companion/PairingInvite.h"
#include "platform/Log.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QSslCipher>
#include <QSslConfiguration>
#include <QSslPreSharedKeyAuthenticator>
#include <QSslServer>
#include <QSslSocket>
#include <QThread>
#include <QtEndian>

#include <functional>

#include <atomic>
#include <cstdio>
#include <malloc.h>
#include <memory>
#include <vector>

namespace {

const QString code = QStringLiteral("ABCDEFGHJKMNPQRSTVWX");
const QByteArray pingFrame = FramedConnection::frame(R"({"ping":{}})");
const QByteArray pongPayload = MacMessage(MacMessage::Pong{}).encode();

// Companion `i` connects from an address of its own, as separate devices do: the
// link takes only a few handshakes at once from one address.
void connectAsDevice(QSslSocket &socket, int i, quint16 port)
{
    socket.bind(QHostAddress(quint32(0x7F000101 + i)));
    socket.connectToHostEncrypted(QStringLiteral("127.0.0.1"), port);
}

QByteArray helloFrame(int n)
{
    return FramedConnection::frame(QStringLiteral(R"({"hello":{"_0":{"name":"Bench %1","version":1}}})")
                                       .arg(n)
                                       .toUtf8());
}

// A companion that only counts the frames it receives.
class CountingClient : public QObject
{
public:
    explicit CountingClient(std::atomic<qint64> &received, QObject *parent = nullptr)
        : QObject(parent)
        , m_received(received)
    {
        QSslConfiguration config = QSslConfiguration::defaultConfiguration();
        config.setProtocol(QSsl::TlsV1_2);
        config.setCiphers({QSslCipher(QString::fromLatin1(LinkParameters::cipherName))});
        config.setPeerVerifyMode(QSslSocket::VerifyNone);
        socket.setSslConfiguration(config);
        const QByteArray key = PairingInvite::linkParameters(code).preSharedKey();
        connect(&socket, &QSslSocket::preSharedKeyAuthenticationRequired, this,
                [key](QSslPreSharedKeyAuthenticator *authenticator) {
                    authenticator->setIdentity(QByteArray(LinkParameters::identity.data(),
                                                          qsizetype(LinkParameters::identity.size())));
                    authenticator->setPreSharedKey(key);
                });
        connect(&socket, &QIODevice::readyRead, this, [this] { read(); });
    }

    void read()
    {
        m_buffer += socket.readAll();
        qsizetype at = 0;
        qint64 frames = 0;
        while (m_buffer.size() - at >= 4) {
            const quint32 length = qFromBigEndian<quint32>(m_buffer.constData() + at);
            if (m_buffer.size() - at - 4 < qsizetype(length))
                break;
            at += 4 + length;
            ++frames;
        }
        m_buffer.remove(0, at);
        m_received += frames;
        if (frames && onFrames)
            onFrames(frames);
    }

    // Each ping goes out on its own, as one TLS record: the way a phone sends them.
    void ping()
    {
        socket.write(pingFrame);
        socket.flush();
    }

    QSslSocket socket;
    std::function<void(qint64 frames)> onFrames;

private:
    std::atomic<qint64> &m_received;
    QByteArray m_buffer;
};

// The plainest framed server on the same TLS settings: answers every frame with a pong.
class RawServer : public QObject
{
public:
    RawServer()
    {
        PairingInvite::linkParameters(code).applyTo(server);
        server.listen(QHostAddress::LocalHost, 0);
        connect(&server, &QTcpServer::pendingConnectionAvailable, this, [this] {
            while (server.hasPendingConnections()) {
                auto *socket = qobject_cast<QSslSocket *>(server.nextPendingConnection());
                socket->setParent(this);
                sockets.push_back(socket);
                auto buffer = std::make_shared<QByteArray>();
                connect(socket, &QIODevice::readyRead, this, [socket, buffer] {
                    *buffer += socket->readAll();
                    qsizetype at = 0;
                    while (buffer->size() - at >= 4) {
                        const quint32 length = qFromBigEndian<quint32>(buffer->constData() + at);
                        if (buffer->size() - at - 4 < qsizetype(length))
                            break;
                        at += 4 + length;
                        socket->write(FramedConnection::frame(pongPayload));
                    }
                    buffer->remove(0, at);
                });
            }
        });
    }

    QSslServer server;
    std::vector<QSslSocket *> sockets;
};

// The client thread and the companions on it.
class Clients
{
public:
    Clients()
    {
        m_thread.start();
        m_context = new QObject;
        m_context->moveToThread(&m_thread);
    }
    ~Clients()
    {
        run([this] {
            m_clients.clear();
            delete m_context;
        });
        m_thread.quit();
        m_thread.wait();
    }

    // Runs `work` on the client thread and waits for it.
    template <typename F>
    void run(F work)
    {
        QMetaObject::invokeMethod(m_context, work, Qt::BlockingQueuedConnection);
    }

    // Connects `count` companions to `port`, each sending `opening` once encrypted.
    void connectAll(int count, quint16 port, const std::function<QByteArray(int)> &opening)
    {
        std::atomic<int> encrypted = 0;
        run([&] {
            for (int i = 0; i < count; ++i) {
                auto client = std::make_unique<CountingClient>(received);
                CountingClient *raw = client.get();
                const QByteArray first = opening ? opening(i) : QByteArray();
                QObject::connect(&raw->socket, &QSslSocket::encrypted, raw, [raw, first, &encrypted] {
                    if (!first.isEmpty())
                        raw->socket.write(first);
                    ++encrypted;
                });
                connectAsDevice(raw->socket, i, port);
                m_clients.push_back(std::move(client));
            }
        });
        waitUntil([&] { return encrypted.load() == count; });
    }

    // Each of the companions from `first` on writes `bytes`.
    void write(qsizetype first, qsizetype count, const QByteArray &bytes)
    {
        QMetaObject::invokeMethod(m_context, [this, first, count, bytes] {
            for (qsizetype i = first; i < first + count; ++i)
                m_clients[size_t(i)]->socket.write(bytes);
        }, Qt::QueuedConnection);
    }

    // Companion `which` sends `total` pings with `window` of them in flight at once.
    void pipeline(qsizetype which, int total, int window)
    {
        QMetaObject::invokeMethod(m_context, [this, which, total, window] {
            CountingClient &client = *m_clients[size_t(which)];
            auto sent = std::make_shared<int>(0);
            client.onFrames = [&client, sent, total](qint64 frames) {
                for (qint64 i = 0; i < frames && *sent < total; ++i, ++*sent)
                    client.ping();
            };
            for (; *sent < std::min(window, total); ++*sent)
                client.ping();
        }, Qt::QueuedConnection);
    }

    // Serves the main thread's events until `done`; the client thread runs meanwhile.
    static void waitUntil(const std::function<bool()> &done)
    {
        while (!done())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    }

    std::atomic<qint64> received = 0;

private:
    QThread m_thread;
    QObject *m_context = nullptr;
    std::vector<std::unique_ptr<CountingClient>> m_clients;
};

struct Quiet
{
    Quiet() { Logger::setSink([](Logger::Level, const QString &, const QString &) {}); }
    ~Quiet() { Logger::setSink({}); }
};

LinkServer::Options loopback()
{
    LinkServer::Options options;
    options.address = QHostAddress::LocalHost;
    return options;
}

// Pipelined pings: 2 000 per turn, 16 in flight, each in its own TLS record.
void BM_PingPong(benchmark::State &state)
{
    Quiet quiet;
    constexpr int pings = 2000;
    constexpr int window = 16;
    LinkServer link(nullptr, loopback());
    link.setCode(code);
    link.onMessage = [&link](const QUuid &id, const PhoneMessage &message) {
        if (message.as<PhoneMessage::Ping>())
            link.send(MacMessage::Pong{}, id);
    };
    link.start(std::nullopt);
    RawServer raw;
    Clients clients;
    clients.connectAll(1, link.port(), helloFrame);
    clients.connectAll(1, raw.server.serverPort(), {});
    Clients::waitUntil([&] { return link.peers().size() == 1; });

    const auto exchange = [&](qsizetype which) {
        const qint64 target = clients.received.load() + pings;
        clients.pipeline(which, pings, window);
        Clients::waitUntil([&] { return clients.received.load() >= target; });
    };
    RatioBench::measure(state, [] {}, [&] { exchange(0); }, [&] { exchange(1); });
    state.SetItemsProcessed(state.iterations() * pings);
}
BENCHMARK(BM_PingPong)->Unit(benchmark::kMillisecond)->Iterations(20);

// 200 deltas of 200 characters to 8 linked companions.
void BM_Broadcast(benchmark::State &state)
{
    Quiet quiet;
    constexpr int companions = 8;
    constexpr int messages = 200;
    LinkServer link(nullptr, loopback());
    link.setCode(code);
    link.start(std::nullopt);
    RawServer raw;
    Clients clients;
    clients.connectAll(companions, link.port(), helloFrame);
    clients.connectAll(companions, raw.server.serverPort(), {});
    Clients::waitUntil([&] { return link.peers().size() == companions && raw.sockets.size() == companions; });

    const MacMessage delta = MacMessage::Delta{QUuid::createUuid(), QUuid::createUuid(), QString(200, u'w')};
    const auto waitForAll = [&](qint64 target) {
        Clients::waitUntil([&] { return clients.received.load() >= target; });
    };
    RatioBench::measure(
        state, [] {},
        [&] {
            const qint64 target = clients.received.load() + companions * messages;
            for (int i = 0; i < messages; ++i)
                link.broadcast(delta);
            waitForAll(target);
        },
        [&] {
            const qint64 target = clients.received.load() + companions * messages;
            for (int i = 0; i < messages; ++i) {
                const QByteArray frame = FramedConnection::frame(delta.encode());
                for (QSslSocket *socket : raw.sockets)
                    socket->write(frame);
            }
            waitForAll(target);
        });
}
BENCHMARK(BM_Broadcast)->Unit(benchmark::kMillisecond)->Iterations(30);

size_t heapInUse()
{
    malloc_trim(0);
    return mallinfo2().uordblks;
}

// Companions in a child process (their memory is not ours): this program again,
// with "--clients <port> <count> <hello 0|1> <pings each>".
QProcess *startClients(quint16 port, int count, bool hello, int pings)
{
    auto *child = new QProcess;
    child->start(QCoreApplication::applicationFilePath(),
                 {QStringLiteral("--clients"), QString::number(port), QString::number(count),
                  QString::number(hello ? 1 : 0), QString::number(pings)});
    child->waitForStarted();
    return child;
}

void stopClients(QProcess *child)
{
    child->kill();
    child->waitForFinished();
    delete child;
}

// A started link that answers every message with a pong, counting them.
struct PongingLink
{
    LinkServer link{nullptr, loopback()};
    int pongs = 0;

    PongingLink()
    {
        link.setCode(code);
        link.onMessage = [this](const QUuid &id, const PhoneMessage &) {
            link.send(MacMessage::Pong{}, id);
            ++pongs;
        };
        link.start(std::nullopt);
    }
};

// Heap per companion: linked (hello, one ping and its pong) vs raw accepted
// sockets after one frame each way. A ratio, measured once.
void BM_MemoryPerCompanion(benchmark::State &state)
{
    Quiet quiet;
    constexpr int companions = 64;
    double ratio = 0;
    for (auto _ : state) {
        double linkBytes = 0;
        {
            PongingLink ponging;
            LinkServer &link = ponging.link;
            const int &pongs = ponging.pongs;
            const size_t empty = heapInUse();
            QProcess *child = startClients(link.port(), companions, true, 1);
            Clients::waitUntil([&] { return pongs == companions && link.peers().size() == companions; });
            QCoreApplication::processEvents();
            linkBytes = double(heapInUse() - empty) / companions;
            stopClients(child);
            Clients::waitUntil([&] { return link.connectionCount() == 0; });
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        double rawBytes = 0;
        {
            RawServer raw;
            const size_t empty = heapInUse();
            QProcess *child = startClients(raw.server.serverPort(), companions, false, 1);
            Clients::waitUntil([&] {
                return raw.sockets.size() == companions && child->readAllStandardOutput().contains("done");
            });
            QCoreApplication::processEvents();
            rawBytes = double(heapInUse() - empty) / companions;
            stopClients(child);
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        state.counters["link_bytes"] = linkBytes;
        state.counters["raw_bytes"] = rawBytes;
        ratio = rawBytes > 0 ? linkBytes / rawBytes : 0;
    }
    state.counters["ratio"] = ratio;
}
BENCHMARK(BM_MemoryPerCompanion)->Unit(benchmark::kMillisecond)->Iterations(1);

// Heap in use after 100 000 frames each way on one link vs after 10 000.
void BM_MemoryOverFrames(benchmark::State &state)
{
    Quiet quiet;
    double ratio = 0;
    for (auto _ : state) {
        PongingLink ponging;
        LinkServer &link = ponging.link;
        const int &pongs = ponging.pongs;
        QProcess *child = startClients(link.port(), 1, true, 100000);
        size_t atTen = 0;
        Clients::waitUntil([&] {
            if (!atTen && pongs >= 10000)
                atTen = heapInUse();
            return pongs >= 100000;
        });
        QCoreApplication::processEvents();
        const size_t atHundred = heapInUse();
        stopClients(child);
        state.counters["heap_10k"] = double(atTen);
        state.counters["heap_100k"] = double(atHundred);
        ratio = atTen ? double(atHundred) / double(atTen) : 0;
    }
    state.counters["ratio"] = ratio;
}
BENCHMARK(BM_MemoryOverFrames)->Unit(benchmark::kMillisecond)->Iterations(1);

// The child process: companions that connect, say hello when asked, send their
// pings (at most 500 in flight each) and print "done" once every pong is back.
int runClients(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const quint16 port = quint16(args.value(2).toUInt());
    const int count = args.value(3).toInt();
    const bool hello = args.value(4) == QLatin1String("1");
    const int pings = args.value(5).toInt();
    std::atomic<qint64> received = 0;
    std::vector<std::unique_ptr<CountingClient>> clients;
    std::vector<int> sent(size_t(count), 0);
    const auto topUp = [&](size_t i) {
        // Keep up to 500 pings in flight: the window, not the total, bounds what waits.
        const qint64 inFlightLimit = 500;
        CountingClient &client = *clients[i];
        while (sent[i] < pings && sent[i] - received.load() / qMax(1, count) < inFlightLimit) {
            client.socket.write(pingFrame);
            ++sent[i];
        }
    };
    for (int i = 0; i < count; ++i) {
        clients.push_back(std::make_unique<CountingClient>(received));
        CountingClient *client = clients.back().get();
        QObject::connect(&client->socket, &QSslSocket::encrypted, client, [&, i, client] {
            if (hello)
                client->socket.write(helloFrame(i));
            topUp(size_t(i));
        });
        QObject::connect(&client->socket, &QIODevice::readyRead, client, [&, i] {
            topUp(size_t(i));
            if (received.load() >= qint64(count) * pings) {
                std::printf("done\n");
                std::fflush(stdout);
            }
        });
        connectAsDevice(client->socket, i, port);
    }
    return app.exec();
}

} // namespace

int main(int argc, char **argv)
{
    if (argc > 1 && qstrcmp(argv[1], "--clients") == 0)
        return runClients(argc, argv);
    QCoreApplication app(argc, argv);
    RatioBench::keepFreedMemory();
    benchmark::Initialize(&argc, argv);
    RatioBench::Reporter reporter({
        {"ping/pong time, link / raw framed echo (frames/s >= 0.5x)", "BM_PingPong", 2.0},
        {"broadcast to 8 time, link / encode once + 8 writes (>= 0.8x)", "BM_Broadcast", 1.25},
        {"heap per companion, linked / raw accepted socket", "BM_MemoryPerCompanion", 1.25},
        {"heap after 100 000 frames / after 10 000", "BM_MemoryOverFrames", 1.05},
    });
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return reporter.exitCode();
}
