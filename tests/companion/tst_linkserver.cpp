/*
 * Drives the link server over real sockets with TLS companions, plain TCP strangers and openssl
 * processes, and checks what each side sees. LinkFixture holds the server and records its hellos,
 * messages and advertiser calls, while a fresh LogCapture for every test records what was logged.
 * Many tests provoke something and then have a companion ping: the pong shows that the server
 * still works and, as one connection keeps its order, that nothing unexpected was sent before it.
 * Server and Qt clients share one thread, so each side moves only while the event loop runs.
 */
#include "LinkFixture.h"
#include "LogCapture.h"

#include "companion/FrameLimit.h"
#include "companion/LinkListener.h"

#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QDir>
#include <QtEndian>

#include <sys/resource.h>

using Call = FakeServiceAdvertiser::Call;

namespace {

// Serves as the wrong code when strangers are refused and as the new code after a restart.
const QString otherCode = QStringLiteral("ZZZZZZZZZZZZZZZZZZZZ");

QString opensslPath()
{
    return QStandardPaths::findExecutable(QStringLiteral("openssl"));
}

// `version` is an openssl option such as -tls1_2. With -quiet, s_client keeps its own report off
// the output, which the test searches for frames.
QStringList opensslArguments(quint16 port, const QString &code, const QByteArray &identity, const QString &version)
{
    return {QStringLiteral("s_client"), QStringLiteral("-connect"), QStringLiteral("127.0.0.1:%1").arg(port),
            version, QStringLiteral("-psk"), QString::fromLatin1(PskClient::keyFor(code).toHex()),
            QStringLiteral("-psk_identity"), QString::fromLatin1(identity), QStringLiteral("-quiet")};
}

// Keeps only the "link" category, so warnings from Qt or other parts do not upset a comparison
// with an empty list.
QStringList linkLines(const LogCapture &log)
{
    QStringList out;
    for (const LogCapture::Line &line : log.lines())
        if (line.category == QLatin1String("link"))
            out << line.text;
    return out;
}

} // namespace

class TestLinkServer : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs before every test and every data row. The capture exists before the fixture does, so it
    // also has the lines from starting the server; cleanup() comes after the test's locals are
    // gone.
    void init() { m_log = std::make_unique<LogCapture>(); }
    void cleanup() { m_log.reset(); }

    void listensAndAdvertises();
    void refusedOpeners_data();
    void refusedOpeners();
    void opensslClient_data();
    void opensslClient();
    void silentOpenersTimeOut();
    void garbageOpenersDoNotStopTheListener();
    void oneAddressHoldsFourHandshakes();
    void hellos();
    void twoCompanionsBroadcastAndSend();
    void messageBeforeHello();
    void badFramesAreIgnored_data();
    void badFramesAreIgnored();
    void oversizeFrameDropsOneConnection();
    void trickledFrameDoesNotHoldOthersUp();
    void companionThatStopsReadingIsDropped();
    void fiftyCompanions();
    void reconnect();
    void reconnectWhileOldConnectionLingers();
    void stopClosesEverything();
    void restartWithNewCode();
    void portTakenFallsBack();
    void portUnavailableIsAProblem();
    void oversizeMessageIsNotSent();
    void outOfDescriptorsKeepsThePort();

private:
    std::unique_ptr<LogCapture> m_log;
};

void TestLinkServer::listensAndAdvertises()
{
    LinkFixture link;
    QVERIFY(link.server.port() != 0);
    QVERIFY(!link.server.problem());
    // Compares the whole list: advertised exactly once, and with the port that was really opened.
    QCOMPARE(link.advertiser.calls,
             (QList<Call>{{Call::Advertise, QStringLiteral("Test Computer"), QStringLiteral("_brindlark._tcp"),
                           link.server.port()}}));
    QVERIFY(m_log->contains(QStringLiteral("link is listening on port %1").arg(link.server.port())));
}

// The first columns set up a TLS client. A row with plainBytes uses none of them and sends its
// bytes over bare TCP.
void TestLinkServer::refusedOpeners_data()
{
    QTest::addColumn<int>("protocol");
    QTest::addColumn<QString>("cipher");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QByteArray>("identity");
    QTest::addColumn<QByteArray>("plainBytes"); // set: a plain TCP client sends these instead

    const int tls12 = QSsl::TlsV1_2;
    const QString psk = QStringLiteral("PSK-AES128-GCM-SHA256");
    const QByteArray us("brindlark");
    const QString right = LinkFixture::code;
    QTest::newRow("wrong code") << tls12 << psk << otherCode << us << QByteArray();
    QTest::newRow("wrong identity") << tls12 << psk << right << QByteArray("brindlark2") << QByteArray();
    QTest::newRow("empty identity") << tls12 << psk << right << QByteArray() << QByteArray();
    QTest::newRow("TLS 1.3") << int(QSsl::TlsV1_3OrLater) << QString() << right << us << QByteArray();
    QTest::newRow("other PSK suite") << tls12 << QStringLiteral("ECDHE-PSK-AES128-CBC-SHA256") << right << us
                                     << QByteArray();
    QTest::newRow("certificate suite") << tls12 << QStringLiteral("ECDHE-RSA-AES128-GCM-SHA256") << right << us
                                       << QByteArray();
    QTest::newRow("plain TCP") << 0 << QString() << QString() << QByteArray() << QByteArray("hello\n");
    QTest::newRow("HTTP request") << 0 << QString() << QString() << QByteArray()
                                  << QByteArray("GET / HTTP/1.1\r\nHost: phone\r\n\r\n");
    // The length is given because the bytes contain a zero, where a plain literal would end: 5
    // bytes and 12 letters make 17.
    QTest::newRow("TLS record of garbage") << 0 << QString() << QString() << QByteArray()
                                           << QByteArray("\x16\x03\x01\x00\x05junkjunkjunk", 17);
}

// Whatever a stranger tries, no connection, peer, log line or problem comes of
// it, and the next companion with the right code links.
void TestLinkServer::refusedOpeners()
{
    QFETCH(int, protocol);
    QFETCH(QString, cipher);
    QFETCH(QString, code);
    QFETCH(QByteArray, identity);
    QFETCH(QByteArray, plainBytes);

    LinkFixture link;
    // Drops the line about listening, so that the log can be compared with an empty list at the
    // end.
    m_log->clear();
    if (plainBytes.isEmpty()) {
        PskClient stranger(PskClient::Settings{code, identity, QSsl::SslProtocol(protocol), cipher});
        stranger.connectTo(link.server.port());
        // A refusal may show as an error or as a plain close, depending on how far the handshake
        // got; either will do.
        QTRY_VERIFY_WITH_TIMEOUT(stranger.failed() || stranger.isClosed(), 20000);
        QVERIFY(!stranger.isEncrypted());
    } else {
        QTcpSocket stranger;
        stranger.connectToHost(QHostAddress::LocalHost, link.server.port());
        QVERIFY(stranger.waitForConnected(20000));
        stranger.write(plainBytes);
        QTRY_COMPARE_WITH_TIMEOUT(stranger.state(), QAbstractSocket::UnconnectedState, 20000);
    }
    // Counts connections whose handshake has ended, not those still in one.
    QCOMPARE(link.server.connectionCount(), 0);

    auto companion = link.link(QStringLiteral("Phone"));
    QVERIFY(companion);
    QVERIFY(LinkFixture::pingAnswered(*companion));
    QCOMPARE(link.peerNames(), QStringList{QStringLiteral("Phone")});
    QCOMPARE(link.server.connectionCount(), 1);
    QVERIFY(!link.server.problem());
    // A companion has linked by now too, so this also holds that linking with the right code logs
    // nothing.
    QCOMPARE(linkLines(*m_log), QStringList());
}

void TestLinkServer::opensslClient_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QByteArray>("identity");
    QTest::addColumn<QString>("version");
    QTest::addColumn<bool>("links");

    QTest::newRow("right code") << LinkFixture::code << QByteArray("brindlark") << "-tls1_2" << true;
    QTest::newRow("wrong code") << otherCode << QByteArray("brindlark") << "-tls1_2" << false;
    QTest::newRow("wrong identity") << LinkFixture::code << QByteArray("phone") << "-tls1_2" << false;
    QTest::newRow("TLS 1.3") << LinkFixture::code << QByteArray("brindlark") << "-tls1_3" << false;
    QTest::newRow("TLS 1.1") << LinkFixture::code << QByteArray("brindlark") << "-tls1_1" << false;
}

// A client that is not Qt links with nothing but the published recipe.
void TestLinkServer::opensslClient()
{
    QFETCH(QString, code);
    QFETCH(QByteArray, identity);
    QFETCH(QString, version);
    QFETCH(bool, links);
    if (opensslPath().isEmpty())
        QSKIP("openssl is not installed");

    LinkFixture link;
    QProcess client;
    client.start(opensslPath(), opensslArguments(link.server.port(), code, identity, version));
    QVERIFY(client.waitForStarted());
    // Both frames wait in the process's input until the handshake ends. The ping follows the hello
    // on the same connection, so its pong shows that the hello was taken as well.
    client.write(PskClient::frame(R"({"hello":{"_0":{"name":"Shell","version":1}}})")
                 + PskClient::frame(R"({"ping":{}})"));
    if (links) {
        QByteArray out;
        // Output is gathered over the tries and searched, not compared, because a binary length
        // stands before the JSON.
        QTRY_VERIFY_WITH_TIMEOUT((out += client.readAllStandardOutput()).contains(R"({"pong":{}})"), 20000);
        QCOMPARE(link.peerNames(), QStringList{QStringLiteral("Shell")});
        // -quiet keeps the link open at the end of input: the client goes away instead.
        client.kill();
        QTRY_VERIFY_WITH_TIMEOUT(link.server.peers().isEmpty(), 20000);
        // The log tells that a companion left but not its name.
        QVERIFY(m_log->contains(QStringLiteral("companion unlinked: <private>")));
    } else {
        QTRY_COMPARE_WITH_TIMEOUT(client.state(), QProcess::NotRunning, 20000);
        QVERIFY(client.exitCode() != 0);
        QVERIFY(link.server.peers().isEmpty());
        // The client had its frames ready all along; none of them may reach the server from a
        // refused handshake.
        QVERIFY(link.messages.isEmpty());
    }
    client.kill();
    client.waitForFinished();
}

void TestLinkServer::silentOpenersTimeOut()
{
    LinkServer::Options options = LinkFixture::loopback();
    // Short, so that the openers are timed out within the test.
    options.handshakeTimeout = std::chrono::milliseconds(500);
    LinkFixture link(options);
    std::vector<std::unique_ptr<QTcpSocket>> silent;
    for (int i = 0; i < 20; ++i) {
        silent.push_back(std::make_unique<QTcpSocket>());
        silent.back()->connectToHost(QHostAddress::LocalHost, link.server.port());
    }
    // Every one of them is closed by the listener, the ones that waited in the backlog too.
    for (auto &socket : silent)
        QTRY_COMPARE_WITH_TIMEOUT(socket->state(), QAbstractSocket::UnconnectedState, 30000);
    // Comes from the same loopback address as the openers, so it finds a place only when they no
    // longer hold theirs.
    auto companion = link.link(QStringLiteral("Phone"));
    QVERIFY(companion);
    QVERIFY(LinkFixture::pingAnswered(*companion));
}

void TestLinkServer::garbageOpenersDoNotStopTheListener()
{
    // A long handshake timeout: only taking up accepting again can let the companion in.
    LinkServer::Options options = LinkFixture::loopback();
    // Longer than every wait in this test, so no place can come free through the timeout.
    options.handshakeTimeout = std::chrono::minutes(5);
    LinkFixture link(options);
    std::vector<std::unique_ptr<QTcpSocket>> garbage;
    for (int i = 0; i < 40; ++i) {
        garbage.push_back(std::make_unique<QTcpSocket>());
        QTcpSocket *socket = garbage.back().get();
        // Written as soon as the connection is up, from the event loop, so the forty openers are
        // at work side by side. The socket is also the context object, so the connection ends with
        // it.
        connect(socket, &QTcpSocket::connected, socket, [socket] { socket->write("GET / HTTP/1.0\r\n\r\n"); });
        socket->connectToHost(QHostAddress::LocalHost, link.server.port());
    }
    for (auto &socket : garbage)
        QTRY_COMPARE_WITH_TIMEOUT(socket->state(), QAbstractSocket::UnconnectedState, 30000);
    auto companion = link.link(QStringLiteral("Phone"));
    QVERIFY(companion);
    QVERIFY(LinkFixture::pingAnswered(*companion));
}

// A device that opens handshakes and never ends them holds four at most: its
// next connections are closed at once, with one log line for them all, while
// other addresses are still taken and a place that ends is free again.
void TestLinkServer::oneAddressHoldsFourHandshakes()
{
    LinkServer::Options options = LinkFixture::loopback();
    options.handshakeTimeout = std::chrono::minutes(5);
    LinkFixture link(options);
    const QHostAddress device(QStringLiteral("127.0.0.2"));
    std::vector<std::unique_ptr<QTcpSocket>> silent;
    const auto openSilent = [&] {
        silent.push_back(std::make_unique<QTcpSocket>());
        if (!silent.back()->bind(device))
            return false;
        silent.back()->connectToHost(QHostAddress::LocalHost, link.server.port());
        return silent.back()->waitForConnected(20000);
    };
    // The handshakes the listener holds; it takes its connections in the order they came.
    const auto handshakes = [&] {
        // Counts the sockets directly under the listener, or gives -1 when there is no listener.
        // Linked companions are not among them: the count is 3 further down although the phone is
        // linked by then.
        const auto *listener = link.server.findChild<LinkListener *>();
        return listener ? listener->findChildren<QSslSocket *>(Qt::FindDirectChildrenOnly).size() : -1;
    };
    for (int i = 0; i < 4; ++i)
        QVERIFY(openSilent());
    // The four places must really be taken before the next client comes, or that one could get in.
    QTRY_COMPARE_WITH_TIMEOUT(handshakes(), 4, 20000);

    // The fifth from there is closed, even with the right code.
    PskClient fifth(LinkFixture::code);
    QVERIFY(fifth.socket().bind(device));
    fifth.connectTo(link.server.port());
    QTRY_VERIFY_WITH_TIMEOUT(fifth.failed() || fifth.isClosed(), 20000);
    QVERIFY(!fifth.isEncrypted());
    for (int i = 0; i < 10; ++i)
        QVERIFY(openSilent());
    // The first four hold the places; the ten opened after them, numbers 4 to 13, must be closed.
    for (std::size_t i = 4; i < silent.size(); ++i)
        QTRY_COMPARE_WITH_TIMEOUT(silent[i]->state(), QAbstractSocket::UnconnectedState, 20000);
    // With a timeout of five minutes these stay open, so the closings above came from the limit
    // alone.
    for (std::size_t i = 0; i < 4; ++i)
        QCOMPARE(silent[i]->state(), QAbstractSocket::ConnectedState);
    QCOMPARE(handshakes(), 4);
    // Eleven connections were turned away, the fifth client and ten silent ones, and a single line
    // names the address.
    QCOMPARE(linkLines(*m_log).filter(QStringLiteral("127.0.0.2")).size(), 1);

    // Another address links meanwhile.
    auto phone = link.link(QStringLiteral("Phone"));
    QVERIFY(phone);
    QVERIFY(LinkFixture::pingAnswered(*phone));

    // One of the four goes away: its place is the device's again.
    silent.front()->abort();
    // The listener learns of the abort through the event loop. Trying again before the count drops
    // would meet the limit once more.
    QTRY_COMPARE_WITH_TIMEOUT(handshakes(), 3, 20000);
    PskClient again(LinkFixture::code);
    QVERIFY(again.socket().bind(device));
    again.connectTo(link.server.port());
    QTRY_VERIFY_WITH_TIMEOUT(again.isEncrypted(), 20000);
    again.sendHello(QStringLiteral("Tablet"));
    // Peers are listed in the order they linked.
    QTRY_COMPARE(link.peerNames(), (QStringList{QStringLiteral("Phone"), QStringLiteral("Tablet")}));
}

void TestLinkServer::hellos()
{
    LinkFixture link;
    // Set up before anyone links, so the three signals counted below are two companions and one
    // rename.
    QSignalSpy peersChanged(&link.server, &LinkServer::peersChanged);
    auto first = link.link(QStringLiteral("Phone"));
    auto second = link.link(QStringLiteral("Tablet"));
    QVERIFY(first && second);
    QCOMPARE(link.peerNames(), (QStringList{QStringLiteral("Phone"), QStringLiteral("Tablet")}));

    // A second hello renames the peer in its place and is reported again.
    first->sendHello(QStringLiteral("Renamed phone"));
    QTRY_COMPARE(link.hellos.size(), 3);
    // The id belongs to the connection: a second hello brings the same one, and the peer keeps its
    // place in the list.
    QCOMPARE(link.hellos.at(0), link.hellos.at(2));
    QCOMPARE(link.peerNames(), (QStringList{QStringLiteral("Renamed phone"), QStringLiteral("Tablet")}));
    QCOMPARE(link.server.peers().first().id, link.hellos.first());
    QCOMPARE(peersChanged.size(), 3);
    // Hellos are reported apart and are not passed on as messages.
    QVERIFY(link.messages.isEmpty());
}

void TestLinkServer::twoCompanionsBroadcastAndSend()
{
    LinkFixture link;
    auto first = link.link(QStringLiteral("Phone"));
    auto second = link.link(QStringLiteral("Tablet"));
    QVERIFY(first && second);

    link.server.broadcast(MacMessage::Notice{QStringLiteral("to all")});
    QTRY_COMPARE(first->count(QStringLiteral("notice")), 1);
    QTRY_COMPARE(second->count(QStringLiteral("notice")), 1);

    // hellos holds ids in the order the companions linked, so the second is the tablet's.
    link.server.send(MacMessage::Notice{QStringLiteral("to one")}, link.hellos.at(1));
    QTRY_COMPARE(second->count(QStringLiteral("notice")), 2);
    // The pong comes after anything sent earlier on this connection. A notice that went astray
    // would stand before it and show in the list compared next.
    QVERIFY(LinkFixture::pingAnswered(*first));
    QCOMPARE(first->caseNames(), (QStringList{QStringLiteral("notice"), QStringLiteral("pong")}));
    QCOMPARE(MacMessage::decode(second->frames().last()),
             std::optional<MacMessage>(MacMessage::Notice{QStringLiteral("to one")}));

    // An id nobody has is ignored.
    link.server.send(MacMessage::Pong{}, QUuid::createUuid());
}

void TestLinkServer::messageBeforeHello()
{
    LinkFixture link;
    PskClient quiet(LinkFixture::code);
    // Encrypted but without a hello: the server has a connection here and no peer.
    quiet.connectTo(link.server.port());
    QTRY_VERIFY(quiet.isEncrypted());
    auto linked = link.link(QStringLiteral("Phone"));
    QVERIFY(linked);

    quiet.sendFrame(R"({"ask":{"text":"what is this?"}})");
    QTRY_COMPARE(link.messages.size(), 1);
    QVERIFY(link.messages.first().second.as<PhoneMessage::Ask>());
    // The connection's id with an empty name is how it would look if it were listed without a
    // hello.
    QVERIFY(!link.server.peers().contains(LinkServer::Peer{link.messages.first().first, QString()}));
    QCOMPARE(link.server.peers().size(), 1);
    // Replies reach it; broadcasts do not.
    QVERIFY(LinkFixture::pingAnswered(quiet));
    link.server.broadcast(MacMessage::Notice{QStringLiteral("linked only")});
    QTRY_COMPARE(linked->count(QStringLiteral("notice")), 1);
    // Gives a wrongly sent notice time to arrive before the count of zero is checked.
    QVERIFY(LinkFixture::pingAnswered(quiet));
    QCOMPARE(quiet.count(QStringLiteral("notice")), 0);
}

// Each payload is framed correctly and only its content is bad, so the server can find the next
// frame and has no need to drop the connection.
void TestLinkServer::badFramesAreIgnored_data()
{
    QTest::addColumn<QByteArray>("payload");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("not JSON") << QByteArray("\xff\xfe not json", 11);
    QTest::newRow("a JSON list") << QByteArray("[1,2]");
    QTest::newRow("no case") << QByteArray("{}");
    QTest::newRow("wrong letter case") << QByteArray(R"({"Ping":{}})");
    // A message that goes from the server to companions; it must not be accepted in the other
    // direction.
    QTest::newRow("a Mac message") << QByteArray(R"({"pong":{}})");
    // One valid case beside another is still refused: a message has exactly one.
    QTest::newRow("two cases") << QByteArray(R"({"ping":{},"ask":{"text":"x"}})");
    QTest::newRow("hello without a name") << QByteArray(R"({"hello":{"_0":{"version":1}}})");
}

void TestLinkServer::badFramesAreIgnored()
{
    QFETCH(QByteArray, payload);
    LinkFixture link;
    auto companion = link.link(QStringLiteral("Phone"));
    QVERIFY(companion);
    companion->sendFrame(payload);
    QVERIFY(LinkFixture::pingAnswered(*companion));
    // The one message is the ping that pingAnswered() sent, so the bad payload was not reported.
    QCOMPARE(link.messages.size(), 1);
    QCOMPARE(link.hellos.size(), 1);
    QCOMPARE(link.peerNames(), QStringList{QStringLiteral("Phone")});
    QCOMPARE(companion->caseNames(), QStringList{QStringLiteral("pong")});
}

void TestLinkServer::oversizeFrameDropsOneConnection()
{
    LinkFixture link;
    auto big = link.link(QStringLiteral("Big"));
    auto other = link.link(QStringLiteral("Other"));
    QVERIFY(big && other);
    QByteArray header(4, '\0');
    // The header promises one byte more than allowed and only 4096 follow. The connection must be
    // dropped on the length alone, without waiting for the rest.
    qToBigEndian(quint32(FrameLimit::maximumPayload + 1), header.data());
    big->sendRaw(header + QByteArray(4096, '{'));
    QTRY_VERIFY(big->isClosed());
    QTRY_COMPARE(link.peerNames(), QStringList{QStringLiteral("Other")});
    QCOMPARE(link.server.connectionCount(), 1);
    QVERIFY(m_log->contains(QStringLiteral("companion unlinked: <private>")));
    QVERIFY(!m_log->contains(QStringLiteral("Big")));
    QVERIFY(LinkFixture::pingAnswered(*other));
}

void TestLinkServer::trickledFrameDoesNotHoldOthersUp()
{
    LinkFixture link;
    auto slow = link.link(QStringLiteral("Slow"));
    auto quick = link.link(QStringLiteral("Quick"));
    QVERIFY(slow && quick);
    // The payload has 37 bytes and its length four, 41 in all. At 2000 / 41 = 48 ms for each, the
    // frame takes about two seconds, with a ping from the other companion at every tenth byte.
    const QByteArray wire = PskClient::frame(R"({"ask":{"text":"one byte at a time"}})");
    QElapsedTimer clock;
    clock.start();
    for (qsizetype i = 0; i < wire.size(); ++i) {
        slow->sendRaw(wire.sliced(i, 1));
        // Pushes the byte out at once, so that it is not gathered with the next into one write.
        slow->socket().flush();
        // Meanwhile the other companion is answered as usual.
        if (i % 10 == 0)
            QVERIFY(LinkFixture::pingAnswered(*quick));
        QTest::qWait(int(2000 / wire.size()));
    }
    // Pings are recorded as messages too. Taking away one for each pong leaves the single ask.
    QTRY_COMPARE(link.messages.size() - quick->count(QStringLiteral("pong")), qsizetype(1));
    qsizetype asks = 0;
    for (const auto &[id, message] : link.messages)
        asks += message.as<PhoneMessage::Ask>() ? 1 : 0;
    QCOMPARE(asks, qsizetype(1));
}

void TestLinkServer::companionThatStopsReadingIsDropped()
{
    LinkServer::Options options = LinkFixture::loopback();
    // One mebibyte, so that the limit is reached soon.
    options.maxUnsentBytes = 1 << 20;
    LinkFixture link(options);
    auto stalled = link.link(QStringLiteral("Asleep"));
    auto awake = link.link(QStringLiteral("Awake"));
    QVERIFY(stalled && awake);
    // With a read buffer of one byte, and the client object no longer listening to its socket,
    // hardly anything is taken from the kernel. Its buffers fill, and what the server cannot send
    // piles up on the server's side.
    stalled->socket().setReadBufferSize(1);
    stalled->socket().disconnect(stalled.get());

    const QString text(200, QLatin1Char('w'));
    const MacMessage delta = MacMessage::Delta{QUuid::createUuid(), QUuid::createUuid(), text};
    int sent = 0;
    // Fifty messages, then back to the event loop, because sockets are written and read only
    // there. One batch is far below the limit, so the companion that reads keeps up while the
    // other falls further behind.
    QVERIFY(QTest::qWaitFor([&] {
        for (int i = 0; i < 50; ++i, ++sent)
            link.server.broadcast(delta);
        return link.server.peers().size() == 1;
    }, 120000));
    // Only the one that stopped reading was dropped.
    QCOMPARE(link.peerNames(), QStringList{QStringLiteral("Awake")});
    QVERIFY(m_log->contains(QStringLiteral("companion unlinked: <private>")));
    // The one still reading gets everything, in order.
    QTRY_COMPARE_WITH_TIMEOUT(awake->count(QStringLiteral("delta")), sent, 60000);
}

void TestLinkServer::fiftyCompanions()
{
    LinkFixture link;
    std::vector<std::unique_ptr<PskClient>> clients;
    for (int i = 0; i < 50; ++i) {
        clients.push_back(std::make_unique<PskClient>(LinkFixture::code));
        // Fifty devices: one address has only a few handshakes at once.
        QVERIFY(clients.back()->socket().bind(QHostAddress(QStringLiteral("127.0.1.%1").arg(i + 1))));
        clients.back()->connectTo(link.server.port());
    }
    // All fifty are encrypted before the first hello is sent, so the server holds them all as
    // connections without a peer for a moment.
    for (auto &client : clients)
        QTRY_VERIFY_WITH_TIMEOUT(client->isEncrypted(), 60000);
    for (int i = 0; i < 50; ++i)
        clients[i]->sendHello(QStringLiteral("Companion %1").arg(i));
    QTRY_COMPARE_WITH_TIMEOUT(link.server.peers().size(), qsizetype(50), 30000);
    link.server.broadcast(MacMessage::Notice{QStringLiteral("everyone")});
    for (auto &client : clients)
        QTRY_COMPARE_WITH_TIMEOUT(client->count(QStringLiteral("notice")), 1, 30000);
    for (auto &client : clients)
        QVERIFY(LinkFixture::pingAnswered(*client));
    // Exactly the notice and the pong: nobody gets a message twice or one meant for another.
    for (auto &client : clients)
        QCOMPARE(client->frames().size(), 2);
}

void TestLinkServer::reconnect()
{
    LinkFixture link;
    auto first = link.link(QStringLiteral("Phone"));
    QVERIFY(first);
    const QUuid oldId = link.hellos.first();
    first->close();
    // Wait for the old connection to end; otherwise both could be listed when the size is checked.
    QTRY_VERIFY(link.server.peers().isEmpty());
    auto again = link.link(QStringLiteral("Phone"));
    QVERIFY(again);
    QCOMPARE(link.server.peers().size(), 1);
    // The id stands for a connection, not a device: the same name coming back gets a new one.
    QVERIFY(link.server.peers().first().id != oldId);
    QCOMPARE(link.server.connectionCount(), 1);
}

void TestLinkServer::reconnectWhileOldConnectionLingers()
{
    LinkFixture link;
    auto old = link.link(QStringLiteral("Phone"));
    QVERIFY(old);
    // The phone came back on a new connection before the old one ended.
    auto fresh = link.link(QStringLiteral("Phone"));
    QVERIFY(fresh);
    // Peers are not matched by name, so a second phone with the same name does not push out the
    // first.
    QCOMPARE(link.server.peers().size(), 2);
    link.server.broadcast(MacMessage::Notice{QStringLiteral("both")});
    QTRY_COMPARE(fresh->count(QStringLiteral("notice")), 1);
    old->abort();
    QTRY_COMPARE(link.server.peers().size(), 1);
    // Both have the same name, so only the id tells that the newer one stayed.
    QCOMPARE(link.server.peers().first().id, link.hellos.last());
}

void TestLinkServer::stopClosesEverything()
{
    LinkFixture link;
    auto first = link.link(QStringLiteral("Phone"));
    auto second = link.link(QStringLiteral("Tablet"));
    PskClient unlinked(LinkFixture::code);
    unlinked.connectTo(link.server.port());
    QTRY_VERIFY(unlinked.isEncrypted());
    // Includes the client that never said hello; stop() has to close that one too.
    QTRY_COMPARE(link.server.connectionCount(), 3);
    QVERIFY(first && second);
    // Kept for the probe below, since port() is 0 after stop().
    const quint16 port = link.server.port();
    m_log->clear();

    link.server.stop();
    // Checked without running the event loop: the server has forgotten its connections when stop()
    // returns. The clients learn of it later, hence the waits below.
    QCOMPARE(link.server.peers().size(), 0);
    QCOMPARE(link.server.connectionCount(), 0);
    QCOMPARE(link.server.port(), quint16(0));
    QTRY_VERIFY(first->isClosed());
    QTRY_VERIFY(second->isClosed());
    QTRY_VERIFY(unlinked.isClosed());
    QCOMPARE(link.advertiser.calls.last().kind, Call::Withdraw);
    // Closing on purpose is not reported as companions leaving. The log was cleared before stop(),
    // so the line could come only from it.
    QVERIFY(!m_log->contains(QStringLiteral("unlinked")));

    // Nothing listens there any more.
    QTcpSocket probe;
    probe.connectToHost(QHostAddress::LocalHost, port);
    QTRY_COMPARE_WITH_TIMEOUT(probe.state(), QAbstractSocket::UnconnectedState, 20000);
    link.server.stop(); // twice is harmless
}

void TestLinkServer::restartWithNewCode()
{
    LinkServer::Options options = LinkFixture::loopback();
    // Keeps the timeout out of it: the half-open connection can be closed only by the restart.
    options.handshakeTimeout = std::chrono::minutes(5);
    LinkFixture link(options);
    auto linked = link.link(QStringLiteral("Phone"));
    QVERIFY(linked);

    // A handshake under way with the old code while the code changes.
    QTcpSocket halfway;
    halfway.connectToHost(QHostAddress::LocalHost, link.server.port());
    QVERIFY(halfway.waitForConnected(20000));
    // The phone alone; the half-open connection does not count until its handshake ends.
    QTRY_COMPARE(link.server.connectionCount(), 1);

    link.server.stop();
    link.server.setCode(otherCode);
    // After stop() the port is 0, so start() is given no port to prefer here.
    link.server.start(link.server.port() ? link.server.port() : std::optional<quint16>());
    QVERIFY(link.server.port() != 0);
    QTRY_VERIFY(linked->isClosed());
    QTRY_COMPARE_WITH_TIMEOUT(halfway.state(), QAbstractSocket::UnconnectedState, 20000);

    PskClient oldCode(LinkFixture::code);
    oldCode.connectTo(link.server.port());
    // The new listener refuses the old code, though it runs in the same server object.
    QTRY_VERIFY_WITH_TIMEOUT(oldCode.failed() || oldCode.isClosed(), 20000);
    QVERIFY(!oldCode.isEncrypted());

    auto fresh = link.link(QStringLiteral("Phone"), otherCode);
    QVERIFY(fresh);
    QVERIFY(LinkFixture::pingAnswered(*fresh));
    QCOMPARE(link.server.peers().size(), 1);

    // The advertiser saw a withdrawal and then the new port.
    QCOMPARE(link.advertiser.calls.size(), 3);
    QCOMPARE(link.advertiser.calls.at(1).kind, Call::Withdraw);
    QCOMPARE(link.advertiser.calls.at(2),
             (Call{Call::Advertise, QStringLiteral("Test Computer"), QStringLiteral("_brindlark._tcp"),
                   link.server.port()}));
}

void TestLinkServer::portTakenFallsBack()
{
    QTcpServer holder;
    QVERIFY(holder.listen(QHostAddress::LocalHost, 0));
    // The false leaves the server unstarted, so that the test can ask for a port that is already
    // held.
    LinkFixture link(LinkFixture::loopback(), false);
    QSignalSpy problems(&link.server, &LinkServer::problemChanged);
    link.server.start(holder.serverPort());
    QVERIFY(link.server.port() != 0);
    QVERIFY(link.server.port() != holder.serverPort());
    QVERIFY(!link.server.problem());
    // The failed first attempt must not show even for a moment: the signal was not sent at all.
    QCOMPARE(problems.size(), 0);
    // The fallback port is advertised, not the one asked for, or companions would look in the
    // wrong place.
    QCOMPARE(link.advertiser.calls.last().port, link.server.port());
    auto companion = link.link(QStringLiteral("Phone"));
    QVERIFY(companion);
}

void TestLinkServer::portUnavailableIsAProblem()
{
    // An address this computer does not have: no port can be opened at all.
    LinkServer::Options options;
    options.address = QHostAddress(QStringLiteral("192.0.2.77"));
    LinkFixture link(options, false);
    link.server.start(quint16(47611));
    QCOMPARE(link.server.port(), quint16(0));
    // Must hold before the text is read, since problem() is empty when all is well.
    QVERIFY(link.server.problem());
    QVERIFY2(link.server.problem()->startsWith(QStringLiteral("Could not open the link: ")),
             qPrintable(*link.server.problem()));
    // No open port, so nothing may be announced.
    QVERIFY(link.advertiser.calls.isEmpty());
    // A stop keeps the problem; a start that works clears it.
    link.server.stop();
    QVERIFY(link.server.problem());
}

void TestLinkServer::oversizeMessageIsNotSent()
{
    LinkFixture link;
    auto companion = link.link(QStringLiteral("Phone"));
    QVERIFY(companion);
    // Half the limit plus 16, used twice, is over the limit by at least 31 bytes before any JSON
    // is added.
    const QString huge(int(FrameLimit::maximumPayload / 2 + 16), QLatin1Char('x'));
    link.server.broadcast(MacMessage::Notice{huge + huge});
    link.server.send(MacMessage::Notice{huge + huge}, link.hellos.first());
    QVERIFY(LinkFixture::pingAnswered(*companion));
    QCOMPARE(companion->caseNames(), QStringList{QStringLiteral("pong")});
    // One line for the broadcast and one for the send. Neither drops the companion, which is still
    // a peer below.
    QCOMPARE(m_log->texts().filter(QStringLiteral("above the frame limit")).size(), 2);
    QCOMPARE(link.peerNames(), QStringList{QStringLiteral("Phone")});
}

// The process runs out of descriptors while companions knock: the listener keeps
// its port, says so once per failure, and takes connections again by itself.
void TestLinkServer::outOfDescriptorsKeepsThePort()
{
    LinkFixture link;
    const quint16 port = link.server.port();
    // Knocks that wait in the kernel's backlog: the listener has not seen them yet.
    // They come from another device, so that they hold none of the companion's places.
    std::vector<std::unique_ptr<QTcpSocket>> knocks;
    for (int i = 0; i < 6; ++i) {
        knocks.push_back(std::make_unique<QTcpSocket>());
        QVERIFY(knocks.back()->bind(QHostAddress(QStringLiteral("127.0.0.2"))));
        knocks.back()->connectToHost(QHostAddress::LocalHost, port);
        QVERIFY(knocks.back()->waitForConnected(20000));
    }
    rlimit saved{};
    QVERIFY(::getrlimit(RLIMIT_NOFILE, &saved) == 0);
    const auto open = rlim_t(QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::Files | QDir::System).size());
    // Only the soft limit is lowered. The hard limit stays as it was, so the process may raise the
    // soft one again.
    rlimit tight = saved;
    // Two above the number of descriptors listed, few enough for the waiting knocks to use up.
    tight.rlim_cur = open + 2;
    QVERIFY(::setrlimit(RLIMIT_NOFILE, &tight) == 0);
    // The event loop runs here under the low limit, and so the listener takes its first knocks.
    // The result is kept, not checked, because a failed check returns at once and would leave the
    // limit low for what follows.
    const bool failed = QTest::qWaitFor([&] { return m_log->contains(QStringLiteral("link could not accept")); }, 20000);
    QVERIFY(::setrlimit(RLIMIT_NOFILE, &saved) == 0);
    QVERIFY(failed);

    // The same port as before: the listener was not closed and opened again.
    QCOMPARE(link.server.port(), port);
    QVERIFY(!link.server.problem());
    // Nothing was restarted; raising the limit is enough for the next companion to link.
    auto companion = link.link(QStringLiteral("Phone"));
    QVERIFY(companion);
    QVERIFY(LinkFixture::pingAnswered(*companion));
}

// Runs with a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TestLinkServer)
#include "tst_linkserver.moc"
