/*
 * Feeds byte sequences straight into FrameReader and checks which frames come out, with no socket
 * or event loop involved. On the wire a frame is a four-byte big-endian length followed by that
 * many bytes. feed() accepts any cut of the stream, and finished frames queue until hasFrame() and
 * takeFrame() empty the queue. midFrame() tells whether the input stopped inside a frame, and
 * overLimit() whether a length was refused, after which nothing more is read.
 */
#include "companion/FrameReader.h"

#include <QTest>
#include <QtEndian>

namespace {

// Separate from frame(), so that a test can announce a length without supplying the body.
QByteArray header(quint32 length)
{
    QByteArray out(4, '\0');
    qToBigEndian(length, out.data());
    return out;
}

QByteArray frame(const QByteArray &payload)
{
    return header(quint32(payload.size())) + payload;
}

// Asks hasFrame() before each take, because an empty payload is a valid frame and cannot mark the
// end of the queue.
QList<QByteArray> drain(FrameReader &reader)
{
    QList<QByteArray> out;
    while (reader.hasFrame())
        out.append(reader.takeFrame());
    return out;
}

} // namespace

class TestFrameReader : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void lengths_data();
    void lengths();
    void everySplitPoint();
    void byteByByte();
    void severalFramesInOneChunk();
    void endInsideAFrame_data();
    void endInsideAFrame();
    void nothingReadAfterTheLimit();
};

void TestFrameReader::lengths_data()
{
    QTest::addColumn<quint32>("length");
    QTest::addColumn<bool>("delivered");

    QTest::newRow("empty") << quint32(0) << true;
    QTest::newRow("one byte") << quint32(1) << true;
    // The limit is inclusive: a payload of exactly this size passes, and one byte more is refused.
    QTest::newRow("exactly the limit") << quint32(FrameLimit::maximumPayload) << true;
    QTest::newRow("one above the limit") << quint32(FrameLimit::maximumPayload + 1) << false;
    // Read as a signed 32-bit number this length would be -1 and slip under the limit.
    QTest::newRow("largest length") << quint32(0xFFFFFFFF) << false;
}

void TestFrameReader::lengths()
{
    QFETCH(quint32, length);
    QFETCH(bool, delivered);

    FrameReader reader;
    reader.feed(header(length));
    // Only the header has been fed, so the verdict has to come from those four bytes.
    QCOMPARE(reader.overLimit(), !delivered);
    if (!delivered) {
        // The body is never waited for.
        QVERIFY(!reader.hasFrame());
        // A refused frame does not count as one still being received.
        QVERIFY(!reader.midFrame());
        return;
    }
    // The body arrives in pieces, the way a TLS stream hands it over.
    const QByteArray body(qsizetype(length), 'x');
    // The last piece may be shorter. For length 0 the loop does not run at all, so the header
    // alone must complete the frame.
    for (qsizetype at = 0; at < body.size(); at += 16384)
        reader.feed(QByteArrayView(body).sliced(at, std::min<qsizetype>(16384, body.size() - at)));
    const QList<QByteArray> frames = drain(reader);
    QCOMPARE(frames.size(), 1);
    QCOMPARE(frames.first().size(), qsizetype(length));
    QVERIFY(frames.first() == body);
    QVERIFY(!reader.midFrame());
}

void TestFrameReader::everySplitPoint()
{
    const QByteArray payload = QByteArrayLiteral("{\"ping\":{}}");
    const QByteArray wire = frame(payload) + frame(QByteArray()) + frame("ab");
    // The wire is 15 + 4 + 6 = 25 bytes, which gives 26 splits. The first and last ones feed an
    // empty chunk, which must change nothing.
    for (qsizetype split = 0; split <= wire.size(); ++split) {
        FrameReader reader;
        reader.feed(QByteArrayView(wire).first(split));
        QList<QByteArray> frames = drain(reader);
        reader.feed(QByteArrayView(wire).sliced(split));
        frames += drain(reader);
        QCOMPARE(frames, (QList<QByteArray>{payload, QByteArray(), "ab"}));
        QVERIFY(!reader.midFrame());
    }
}

void TestFrameReader::byteByByte()
{
    const QByteArray wire = frame("first") + frame("second");
    FrameReader reader;
    QList<QByteArray> frames;
    for (char byte : wire) {
        reader.feed(QByteArrayView(&byte, 1));
        frames += drain(reader);
    }
    QCOMPARE(frames, (QList<QByteArray>{"first", "second"}));
}

void TestFrameReader::severalFramesInOneChunk()
{
    QByteArray wire;
    QList<QByteArray> sent;
    for (int i = 0; i < 100; ++i) {
        // Sizes run from 0 to 6 and start over, so empty frames, the very first among them, sit
        // between filled ones.
        sent << QByteArray(i % 7, char('a' + i % 26));
        wire += frame(sent.last());
    }
    FrameReader reader;
    reader.feed(wire);
    // Taken one at a time, in order; the rest keep waiting.
    QCOMPARE(reader.takeFrame(), sent.first());
    QVERIFY(reader.hasFrame());
    QCOMPARE(drain(reader), sent.mid(1));
    // The reader goes on after the queue was emptied.
    reader.feed(frame("more"));
    QCOMPARE(drain(reader), QList<QByteArray>{"more"});
}

void TestFrameReader::endInsideAFrame_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("midFrame");

    QTest::newRow("nothing") << QByteArray() << false;
    QTest::newRow("after a whole frame") << frame("done") << false;
    QTest::newRow("inside the header") << header(3).first(2) << true;
    // A complete header still leaves the frame open while its 3 bytes are missing; only a length
    // of 0 would end it here.
    QTest::newRow("after the header") << header(3) << true;
    QTest::newRow("inside the body") << header(3) + "ab" << true;
    // A finished frame waiting in the queue does not hide the one that has begun behind it.
    QTest::newRow("frame then part of a header") << frame("done") + header(3).first(1) << true;
}

void TestFrameReader::endInsideAFrame()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, midFrame);

    FrameReader reader;
    reader.feed(bytes);
    // Checked before draining: a whole frame not yet taken is not a frame cut short.
    QCOMPARE(reader.midFrame(), midFrame);
    // A cut body never shows as a frame.
    for (const QByteArray &frame : drain(reader))
        QCOMPARE(frame, QByteArray("done"));
}

void TestFrameReader::nothingReadAfterTheLimit()
{
    FrameReader reader(8);
    // With a limit of 8, "ok" passes and the length 9 is refused. The frame before the bad header
    // must still be delivered, while "late" behind it must not.
    reader.feed(frame("ok") + header(9) + frame("late"));
    QCOMPARE(drain(reader), QList<QByteArray>{"ok"});
    QVERIFY(reader.overLimit());
    // The refusal is final: without the skipped body there is no telling where the next header
    // starts, so even a well-formed frame is ignored.
    reader.feed(frame("later"));
    QVERIFY(!reader.hasFrame());
}

QTEST_APPLESS_MAIN(TestFrameReader)
#include "tst_framereader.moc"
