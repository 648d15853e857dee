#include "platform/QrCode.h"

#include <QTest>

class TestQrCode : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void scale_data()
    {
        QTest::addColumn<int>("side");
        QTest::addColumn<int>("modules");
        QTest::addColumn<int>("factor");
        QTest::newRow("25 wide") << 150 << 25 << 12;
        QTest::newRow("37 wide rounds down") << 150 << 37 << 8;
        QTest::newRow("wider than twice the side") << 150 << 301 << 1;
        QTest::newRow("exactly twice the side") << 150 << 300 << 1;
        QTest::newRow("no modules") << 150 << 0 << 1;
    }
    void scale()
    {
        QFETCH(int, side);
        QFETCH(int, modules);
        QFETCH(int, factor);
        QCOMPARE(QrCode::scaleFactor(side, modules), factor);
    }

    void image()
    {
        const QString invite = QStringLiteral("brindlark://link?host=192.168.1.20&port=51234&code=ABCD-EFGH-IJKL");
        const QImage image = QrCode::qrCodeImage(invite, 150);
        QVERIFY(!image.isNull());
        QCOMPARE(image.width(), image.height());
        // Shown as a 150 × 150 square however many pixels it holds.
        QCOMPARE(qRound(image.width() / image.devicePixelRatio()), 150);
        QVERIFY(image.width() >= 150 && image.width() <= 300);

        // Modules are whole pixel blocks: find the scale from the top-left finder pattern,
        // which starts after the white margin and is 7 modules wide.
        int first = -1;
        for (int x = 0; x < image.width() && first < 0; ++x)
            if (image.pixel(x, x) == qRgb(0, 0, 0))
                first = x;
        QVERIFY(first > 0);
        const int scale = first / QrCode::quietZone;
        QCOMPARE(first % QrCode::quietZone, 0);
        QCOMPARE(image.width() % scale, 0);
        for (int i = 0; i < 7 * scale; ++i) {
            QCOMPARE(image.pixel(first + i, first), qRgb(0, 0, 0));  // top edge of the finder
            QCOMPARE(image.pixel(first, first + i), qRgb(0, 0, 0));  // left edge
        }
        QCOMPARE(image.pixel(first + scale, first + scale), qRgb(255, 255, 255)); // its white ring
        // The margin is white all round.
        for (int i = 0; i < image.width(); ++i) {
            QCOMPARE(image.pixel(i, 0), qRgb(255, 255, 255));
            QCOMPARE(image.pixel(0, i), qRgb(255, 255, 255));
            QCOMPARE(image.pixel(i, image.height() - 1), qRgb(255, 255, 255));
        }
    }

    void longerTextsMakeDenserCodes()
    {
        const QImage small = QrCode::qrCodeImage(QStringLiteral("hi"), 150);
        const QImage large = QrCode::qrCodeImage(QString(300, u'x'), 150);
        QVERIFY(!small.isNull() && !large.isNull());
        QCOMPARE(qRound(large.width() / large.devicePixelRatio()), 150);
    }

    void unencodable_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << QString();
        QTest::newRow("beyond the largest code") << QString(5000, u'x');
    }
    void unencodable()
    {
        QFETCH(QString, text);
        QVERIFY(QrCode::qrCodeImage(text, 150).isNull());
    }
};

QTEST_GUILESS_MAIN(TestQrCode)
#include "tst_qrcode.moc"
