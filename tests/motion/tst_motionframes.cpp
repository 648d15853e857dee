/*
 * Builds byte streams of length-prefixed CBOR maps and checks how MotionFrames takes them apart
 * again. Bytes go in through append() in pieces of differing size, and next() is called until it
 * returns nothing, since one append may complete several frames or none. An empty next() alone can
 * also mean that more bytes are needed, so the garbage test reads broken() as well.
 */
#include "motion/MotionFrames.h"

#include <QCborArray>
#include <QCborValue>
#include <QTest>
#include <QtEndian>

namespace {

QCborMap message(const QString &what, qint64 id)
{
    return QCborMap{{QLatin1String("do"), what}, {QLatin1String("id"), id}};
}

// Four bytes, most significant first, made by hand so that a row can announce a length that the
// bytes after it do not have. The array may start uninitialized because the conversion fills all
// four bytes.
QByteArray header(quint32 length)
{
    QByteArray out(4, Qt::Uninitialized);
    qToBigEndian<quint32>(length, out.data());
    return out;
}

} // namespace

class TestMotionFrames : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Messages arrive whole however the pipe cuts them, and in their order.
    void cutAnywhere_data()
    {
        QTest::addColumn<int>("piece");
        QTest::newRow("byte by byte") << 1;
        QTest::newRow("three bytes") << 3;
        QTest::newRow("inside the second header") << 40;
        QTest::newRow("all at once") << 1000000;
    }
    void cutAnywhere()
    {
        QFETCH(int, piece);
        // The two non-ASCII characters take 2 and 3 bytes in UTF-8, so the smallest pieces also
        // cut inside a character. The 3000 further letters push the length past what one header
        // byte can hold.
        const QString document = QStringLiteral("<svg>é ✓</svg>") + QString(3000, u'x');
        QByteArray stream = MotionFrames::encode(message(QStringLiteral("open"), 1));
        QCborMap load = message(QStringLiteral("load"), 2);
        load.insert(QLatin1String("document"), document);
        stream += MotionFrames::encode(load);
        stream += MotionFrames::encode(message(QStringLiteral("close"), 1));

        MotionFrames frames;
        QList<QCborMap> got;
        for (qsizetype at = 0; at < stream.size(); at += piece) {
            frames.append(stream.mid(at, piece));
            while (const std::optional<QCborMap> next = frames.next())
                got << *next;
        }
        QVERIFY(!frames.broken());
        QCOMPARE(got.size(), 3);
        QCOMPARE(got.at(0).value(QLatin1String("do")).toString(), QStringLiteral("open"));
        QCOMPARE(got.at(1).value(QLatin1String("document")).toString(), document);
        QCOMPARE(got.at(2).value(QLatin1String("id")).toInteger(), 1);
        QVERIFY(!frames.next());
    }

    // What the other side must not be trusted with: a length past the limit, bytes
    // that are no CBOR, a value that is not a map. The stream stays broken after.
    void garbageBreaksTheStream_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("too long") << header(quint32(MotionFrames::maxFrame) + 1);
        QTest::newRow("huge length") << header(0xFFFFFFFFu);
        QTest::newRow("not CBOR") << header(2) + QByteArray("\xff\xff", 2);
        // An empty array is one complete CBOR byte, so this row fails for its type and not for
        // being cut short.
        QTest::newRow("an array") << header(1) + QCborValue(QCborArray()).toCbor().left(1);
        QTest::newRow("a number") << header(1) + QByteArray("\x01", 1);
    }
    void garbageBreaksTheStream()
    {
        QFETCH(QByteArray, bytes);
        MotionFrames frames;
        frames.append(bytes);
        QVERIFY(!frames.next());
        QVERIFY(frames.broken());
        frames.append(MotionFrames::encode(message(QStringLiteral("open"), 1)));
        QVERIFY(!frames.next());
    }

    void longestFrameFits()
    {
        // Each letter is one byte in UTF-8, so the payload is 2 MiB plus the keys and the id; the
        // frame limit has to leave room for that extra.
        QCborMap load = message(QStringLiteral("load"), 1);
        load.insert(QLatin1String("document"), QString(2 * 1024 * 1024, u'a'));
        MotionFrames frames;
        frames.append(MotionFrames::encode(load));
        const std::optional<QCborMap> got = frames.next();
        QVERIFY(got);
        QCOMPARE(got->value(QLatin1String("document")).toString().size(), 2 * 1024 * 1024);
    }
};

QTEST_GUILESS_MAIN(TestMotionFrames)
#include "tst_motionframes.moc"
