/*
 * Drives the server end of a framed TLS connection with a real client on loopback, and checks
 * which payloads come through and how often the end is reported. Pair does the handshake and
 * records what the callbacks bring, but leaves start() to the test, which can first change a
 * callback or let bytes pile up. Tests must check ready() before they touch the connection. A
 * close by the client is reported through onEnded exactly once, while a cancel() on this side is
 * never reported.
 */
#include "companion/FramedConnection.h"
#include "companion/PairingInvite.h"

#include "PskClient.h"

#include <QSslServer>
#include <QSslSocket>
#include <QTest>
#include <QtEndian>

#include <memory>

namespace {

const QString code = QStringLiteral("ABCDEFGHJKMNPQRSTVWX");

// One linked pair over real TLS on loopback: the client and the framed server end.
class Pair
{
public:
    // Returns early when listening or the handshake fails, which leaves `connection` null; ready()
    // tells the two outcomes apart.
    explicit Pair(qint64 unsentLimit = FramedConnection::defaultUnsentLimit)
        : client(code)
    {
        // Both ends derive their key from the same code, and the server needs its parameters
        // before the first handshake.
        PairingInvite::linkParameters(code).applyTo(server);
        if (!server.listen(QHostAddress::LocalHost, 0))
            return;
        client.connectTo(server.serverPort());
        // The two ends finish the handshake at different moments. Without waiting for both,
        // nextPendingConnection() could return null or a test could send before the client is
        // encrypted.
        if (!QTest::qWaitFor([&] { return server.hasPendingConnections() && client.isEncrypted(); }, 20000))
            return;
        auto *socket = qobject_cast<QSslSocket *>(server.nextPendingConnection());
        connection = std::make_unique<FramedConnection>(socket, unsentLimit);
        connection->onFrame = [this](const QByteArray &payload) { frames.append(payload); };
        connection->onEnded = [this] { ++ended; };
    }

    bool ready() const { return connection != nullptr; }

    // The accepted socket is a child of this server. The connection is declared later and so
    // destroyed first; the other way round, the socket would be deleted under it.
    QSslServer server;
    PskClient client;
    std::unique_ptr<FramedConnection> connection;
    QList<QByteArray> frames;
    // A count rather than a flag, so that a second report of the same end shows.
    int ended = 0;
};

} // namespace

class TestFramedConnection : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void framesBothWays();
    void closeRightAfterAFrame();
    void closeInsideABody();
    void overTheLimitCloses();
    void cancelThenClose();
    void closeThenCancel();
    void nothingSentAfterCancel();
    void cancelInsideFrameHandler();
    void stalledReaderIsEnded();
    void framesThatCameWithTheHandshake();
};

void TestFramedConnection::framesBothWays()
{
    Pair pair;
    QVERIFY(pair.ready());
    pair.connection->start();
    QVERIFY(!pair.connection->id().isNull());

    pair.client.sendFrame("one");
    pair.client.sendFrame(QByteArray());
    // Three of the four header bytes: the length is still unknown, so only "one" and the empty
    // frame may have arrived so far.
    pair.client.sendRaw(PskClient::frame("two").first(3));
    QTRY_COMPARE(pair.frames.size(), 2);
    pair.client.sendRaw(PskClient::frame("two").sliced(3));
    QTRY_COMPARE(pair.frames, (QList<QByteArray>{"one", QByteArray(), "two"}));

    // Two sends back to back: two frames, in order, each with its own length.
    pair.connection->send("first");
    pair.connection->send("second");
    QTRY_COMPARE(pair.client.frames(), (QList<QByteArray>{"first", "second"}));
    QCOMPARE(pair.ended, 0);
}

void TestFramedConnection::closeRightAfterAFrame()
{
    Pair pair;
    QVERIFY(pair.ready());
    pair.connection->start();
    pair.client.sendFrame("last words");
    pair.client.close();
    QTRY_COMPARE(pair.ended, 1);
    QCOMPARE(pair.frames, QList<QByteArray>{"last words"});
    // Leaves time for a second, wrong report before the count is checked again.
    QTest::qWait(100);
    QCOMPARE(pair.ended, 1);
}

void TestFramedConnection::closeInsideABody()
{
    Pair pair;
    QVERIFY(pair.ready());
    pair.connection->start();
    // The header announces 9 bytes and 6 arrive. The end is still reported, but the partial body
    // is not handed over.
    pair.client.sendRaw(PskClient::frame("cut short").chopped(3));
    pair.client.close();
    QTRY_COMPARE(pair.ended, 1);
    QVERIFY(pair.frames.isEmpty());
}

void TestFramedConnection::overTheLimitCloses()
{
    Pair pair;
    QVERIFY(pair.ready());
    pair.connection->start();
    pair.client.sendFrame("fine");
    QByteArray header(4, '\0');
    qToBigEndian(quint32(FrameLimit::maximumPayload + 1), header.data());
    // Far less than the announced body follows, so the connection has to end on the header alone.
    pair.client.sendRaw(header + QByteArray(1000, 'x'));
    QTRY_COMPARE(pair.ended, 1);
    QCOMPARE(pair.frames, QList<QByteArray>{"fine"});
    QTRY_VERIFY(pair.client.isClosed());
}

void TestFramedConnection::cancelThenClose()
{
    Pair pair;
    QVERIFY(pair.ready());
    pair.connection->start();
    pair.connection->cancel();
    QVERIFY(pair.connection->isCancelled());
    QTRY_VERIFY(pair.client.isClosed());
    pair.client.close();
    QTest::qWait(100);
    // Neither the cancel nor the client's close after it may reach onEnded.
    QCOMPARE(pair.ended, 0);
    pair.connection->cancel(); // once is enough; twice is harmless
}

void TestFramedConnection::closeThenCancel()
{
    Pair pair;
    QVERIFY(pair.ready());
    pair.connection->start();
    pair.client.close();
    QTRY_COMPARE(pair.ended, 1);
    pair.connection->cancel();
    QTest::qWait(100);
    QCOMPARE(pair.ended, 1);
}

void TestFramedConnection::nothingSentAfterCancel()
{
    Pair pair;
    QVERIFY(pair.ready());
    pair.connection->start();
    pair.connection->send("before");
    QTRY_COMPARE(pair.client.frames().size(), 1);
    pair.connection->cancel();
    // send() adds the length itself and sendFrame() takes bytes that already carry it; a cancel
    // has to stop both.
    pair.connection->send("after");
    pair.connection->sendFrame(PskClient::frame("after"));
    QTRY_VERIFY(pair.client.isClosed());
    QCOMPARE(pair.client.frames(), QList<QByteArray>{"before"});
}

void TestFramedConnection::cancelInsideFrameHandler()
{
    Pair pair;
    QVERIFY(pair.ready());
    // Replaces Pair's own handler before start(), so no frame can reach the old one. The cancel
    // runs while the connection is still delivering.
    pair.connection->onFrame = [&](const QByteArray &payload) {
        pair.frames.append(payload);
        pair.connection->cancel();
    };
    pair.connection->start();
    // Both frames in one write: the second must not be delivered after the cancel.
    pair.client.sendRaw(PskClient::frame("one") + PskClient::frame("two"));
    QTRY_COMPARE(pair.frames.size(), 1);
    QTRY_VERIFY(pair.client.isClosed());
    QCOMPARE(pair.frames, QList<QByteArray>{"one"});
    QCOMPARE(pair.ended, 0);
}

void TestFramedConnection::stalledReaderIsEnded()
{
    // A limit of 1 MiB, or 16 of the 64 KiB chunks below, is reached soon once the kernel takes no
    // more.
    Pair pair(1 << 20);
    QVERIFY(pair.ready());
    pair.connection->start();
    // The client reads nothing more: its buffers and then the kernel's fill up.
    pair.client.socket().setReadBufferSize(1);
    // Cuts the socket's signals to the client, which then no longer reads when data arrives.
    pair.client.socket().disconnect(&pair.client);
    const QByteArray chunk(64 * 1024, 'd');
    QVERIFY(QTest::qWaitFor([&] {
        // Each poll queues one more chunk until the end is reported; the event loop runs between
        // polls, so the socket can write what still fits.
        if (pair.ended == 0)
            pair.connection->send(chunk);
        return pair.ended == 1;
    }, 60000));
    QTest::qWait(50);
    QCOMPARE(pair.ended, 1);
}

void TestFramedConnection::framesThatCameWithTheHandshake()
{
    Pair pair;
    QVERIFY(pair.ready());
    pair.client.sendFrame("early");
    pair.client.close();
    // The bytes (and the close) are there before anyone listens to the socket.
    QTest::qWait(200);
    // Signals emitted before this point are not repeated, so start() itself has to pick up the
    // buffered frame and the close, in that order.
    pair.connection->start();
    QTRY_COMPARE(pair.ended, 1);
    QCOMPARE(pair.frames, QList<QByteArray>{"early"});
}

QTEST_GUILESS_MAIN(TestFramedConnection)
#include "tst_framedconnection.moc"
