#include "platform/ClickCounter.h"
#include "platform/XInputMonitor.h"

#include <QTest>

namespace {

// A cursor image: `box` is the visible part, everything else transparent.
QList<quint32> image(QSize size, QRect box)
{
    QList<quint32> pixels(size.width() * size.height(), 0u);
    for (int y = box.top(); y <= box.bottom(); ++y)
        for (int x = box.left(); x <= box.right(); ++x)
            pixels[y * size.width() + x] = 0xff000000u;
    return pixels;
}

} // namespace

class TestInputRules : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cursorNames_data()
    {
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<std::optional<bool>>("text");
        QTest::newRow("xterm") << QByteArray("xterm") << std::optional(true);
        QTest::newRow("text") << QByteArray("text") << std::optional(true);
        QTest::newRow("ibeam") << QByteArray("ibeam") << std::optional(true);
        QTest::newRow("arrow") << QByteArray("left_ptr") << std::optional(false);
        QTest::newRow("hand") << QByteArray("pointer") << std::optional(false);
        QTest::newRow("no name") << QByteArray() << std::optional<bool>();
    }

    void cursorNames()
    {
        QFETCH(QByteArray, name);
        QFETCH(std::optional<bool>, text);
        QCOMPARE(XInputMonitor::textCursorFromName(name), text);
    }

    void cursorShapes_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QRect>("visible");
        QTest::addColumn<QPoint>("hotSpot");
        QTest::addColumn<std::optional<bool>>("text");

        // The visible box decides, not the (usually square) image around it.
        QTest::newRow("I-beam in a square image") << QSize(24, 24) << QRect(9, 2, 6, 20) << QPoint(12, 12) << std::optional(true);
        QTest::newRow("I-beam, hot spot off centre") << QSize(24, 24) << QRect(9, 2, 6, 20) << QPoint(12, 2) << std::optional(false);
        QTest::newRow("arrow: wide, hot spot at the tip") << QSize(24, 24) << QRect(0, 0, 12, 18) << QPoint(0, 0) << std::optional(false);
        QTest::newRow("too wide for its height") << QSize(32, 32) << QRect(4, 4, 16, 24) << QPoint(12, 16) << std::optional(false);
        QTest::newRow("nothing visible") << QSize(16, 16) << QRect() << QPoint(8, 8) << std::optional<bool>();
        QTest::newRow("empty image") << QSize(0, 0) << QRect() << QPoint(0, 0) << std::optional<bool>();
    }

    void cursorShapes()
    {
        QFETCH(QSize, size);
        QFETCH(QRect, visible);
        QFETCH(QPoint, hotSpot);
        QFETCH(std::optional<bool>, text);
        const QList<quint32> pixels = image(size, visible);
        QCOMPARE(XInputMonitor::textCursorFromImage(size.width(), size.height(), hotSpot.x(), hotSpot.y(), pixels.constData()),
                 text);
    }

    void clickCounts_data()
    {
        QTest::addColumn<QList<std::pair<quint32, QPointF>>>("presses");
        QTest::addColumn<QList<int>>("counts");
        using P = std::pair<quint32, QPointF>;
        QTest::newRow("double and triple") << QList<P>{{1000, {10, 10}}, {1200, {11, 10}}, {1500, {12, 11}}} << QList<int>{1, 2, 3};
        QTest::newRow("too slow") << QList<P>{{1000, {10, 10}}, {1401, {10, 10}}} << QList<int>{1, 1};
        QTest::newRow("too far") << QList<P>{{1000, {10, 10}}, {1100, {16, 10}}} << QList<int>{1, 1};
        QTest::newRow("across the server clock's wrap") << QList<P>{{0xffffff00u, {0, 0}}, {0x00000010u, {0, 0}}} << QList<int>{1, 2};
        QTest::newRow("a new run after a pause") << QList<P>{{0, {0, 0}}, {100, {0, 0}}, {2000, {0, 0}}, {2100, {0, 0}}}
                                                 << QList<int>{1, 2, 1, 2};
    }

    void clickCounts()
    {
        using Presses = QList<std::pair<quint32, QPointF>>;
        QFETCH(Presses, presses);
        QFETCH(QList<int>, counts);
        ClickCounter counter(400, 5);
        QList<int> seen;
        for (const auto &[time, at] : presses)
            seen << counter.press(time, at);
        QCOMPARE(seen, counts);
    }
};

QTEST_GUILESS_MAIN(TestInputRules)
#include "tst_inputrules.moc"
