// Where the menu window and the mode panel open, for every kind of panel and screen.
#include "menubar/MenuPlacement.h"
#include "menubar/ModePanelPlacement.h"

#include <QtTest>

using MenuPlacement::Edge;

namespace {

// A 1920 × 1080 screen at `origin` with a panel of `thickness` along one edge.
ScreenArea screenWithPanel(Edge edge, int thickness = 24, QPoint origin = {0, 0})
{
    const QRect frame(origin, QSize(1920, 1080));
    QRect available = frame;
    switch (edge) {
    case Edge::Top:
        available.setTop(frame.top() + thickness);
        break;
    case Edge::Bottom:
        available.setBottom(frame.bottom() - thickness);
        break;
    case Edge::Left:
        available.setLeft(frame.left() + thickness);
        break;
    case Edge::Right:
        available.setRight(frame.right() - thickness);
        break;
    }
    return {frame, available};
}

} // namespace

class TestMenuPlacement : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void menu_data();
    void menu();
    void noScreen();
    void modePanel_data();
    void modePanel();
};

void TestMenuPlacement::menu_data()
{
    QTest::addColumn<QList<ScreenArea>>("screens");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QRect>("icon");
    QTest::addColumn<QPoint>("pointer");
    QTest::addColumn<QRect>("expected");
    QTest::addColumn<int>("edge");

    const QList<ScreenArea> top{screenWithPanel(Edge::Top)};
    const QSize size(350, 600);
    // trayer's 22 × 22 icon near the top right: under the panel, 4 px off,
    // centred on the icon, pushed back inside the right edge.
    QTest::newRow("top panel, icon near the right edge")
        << top << size << QRect(1890, 1, 22, 22) << QPoint(5, 5) << QRect(1570, 28, 350, 600) << int(Edge::Top);
    QTest::newRow("top panel, icon in the middle")
        << top << size << QRect(949, 1, 22, 22) << QPoint(5, 5) << QRect(784, 28, 350, 600) << int(Edge::Top);
    QTest::newRow("bottom panel: above it")
        << QList<ScreenArea>{screenWithPanel(Edge::Bottom, 40)} << size << QRect(1000, 1049, 22, 22) << QPoint()
        << QRect(835, 1040 - 4 - 600, 350, 600) << int(Edge::Bottom);
    QTest::newRow("left panel: beside it")
        << QList<ScreenArea>{screenWithPanel(Edge::Left, 30)} << size << QRect(4, 500, 22, 22) << QPoint()
        << QRect(34, 210, 350, 600) << int(Edge::Left);
    QTest::newRow("right panel: beside it, on its left")
        << QList<ScreenArea>{screenWithPanel(Edge::Right, 30)} << size << QRect(1894, 100, 22, 22) << QPoint()
        << QRect(1890 - 4 - 350, 0, 350, 600) << int(Edge::Right);
    // A StatusNotifierItem icon has no rectangle: the pointer at the click stands in.
    QTest::newRow("empty rectangle: by the pointer")
        << top << size << QRect() << QPoint(1500, 10) << QRect(1325, 28, 350, 600) << int(Edge::Top);
    QTest::newRow("rectangle on no screen: by the pointer")
        << top << size << QRect(5000, 5000, 22, 22) << QPoint(600, 12) << QRect(425, 28, 350, 600) << int(Edge::Top);
    // Above and left of everything: the primary screen's nearest edge is its left one.
    QTest::newRow("pointer on no screen either: the primary screen")
        << top << size << QRect() << QPoint(-500, -500) << QRect(4, 24, 350, 600) << int(Edge::Left);
    const QList<ScreenArea> two{screenWithPanel(Edge::Top), screenWithPanel(Edge::Bottom, 40, QPoint(1920, 0))};
    QTest::newRow("icon on the second screen's bottom panel")
        << two << size << QRect(3000, 1050, 22, 22) << QPoint() << QRect(2835, 1040 - 4 - 600, 350, 600)
        << int(Edge::Bottom);
    QTest::newRow("taller than the screen: capped at the room under the panel")
        << top << QSize(350, 2000) << QRect(949, 1, 22, 22) << QPoint() << QRect(784, 28, 350, 1052) << int(Edge::Top);
    QTest::newRow("clamped at the left edge")
        << top << size << QRect(10, 1, 22, 22) << QPoint() << QRect(0, 28, 350, 600) << int(Edge::Top);
    // A tray that reserves no space: the available area is the whole screen and the
    // icon lies inside it. The window keeps the gap from the icon, never covering it.
    const QList<ScreenArea> bare{{QRect(0, 0, 1920, 1080), QRect(0, 0, 1920, 1080)}};
    QTest::newRow("no reserved space, icon at the top right: under the icon")
        << bare << size << QRect(1890, 1, 22, 22) << QPoint() << QRect(1570, 27, 350, 600) << int(Edge::Top);
    QTest::newRow("no reserved space, taller than the screen: capped at the room under the icon")
        << bare << QSize(350, 2000) << QRect(949, 1, 22, 22) << QPoint() << QRect(784, 27, 350, 1053)
        << int(Edge::Top);
    QTest::newRow("no reserved space, tray at the bottom: above the icon")
        << bare << size << QRect(1000, 1057, 22, 22) << QPoint() << QRect(835, 1057 - 4 - 600, 350, 600)
        << int(Edge::Bottom);
    QTest::newRow("no reserved space, tray on the left: beside the icon")
        << bare << size << QRect(4, 500, 22, 22) << QPoint() << QRect(30, 210, 350, 600) << int(Edge::Left);
    QTest::newRow("no reserved space, tray on the right: beside the icon, on its left")
        << bare << size << QRect(1894, 100, 22, 22) << QPoint() << QRect(1894 - 4 - 350, 0, 350, 600)
        << int(Edge::Right);
    // A panel thicker than its icon: under the panel, as before.
    QTest::newRow("top panel thicker than the icon: under the panel")
        << QList<ScreenArea>{screenWithPanel(Edge::Top, 40)} << size << QRect(949, 9, 22, 22) << QPoint()
        << QRect(784, 44, 350, 600) << int(Edge::Top);
}

void TestMenuPlacement::menu()
{
    QFETCH(QList<ScreenArea>, screens);
    QFETCH(QSize, size);
    QFETCH(QRect, icon);
    QFETCH(QPoint, pointer);
    QFETCH(QRect, expected);
    QFETCH(int, edge);
    const std::optional<MenuPlacement::Result> result = MenuPlacement::place(size, icon, pointer, screens);
    QVERIFY(result);
    QCOMPARE(result->geometry, expected);
    QCOMPARE(int(result->edge), edge);
    // Always inside the chosen screen's available area.
    bool inside = false;
    for (const ScreenArea &screen : screens)
        inside = inside || screen.available.contains(result->geometry);
    QVERIFY(inside);
    // The icon stays free to take the click that closes the window.
    QVERIFY(!result->geometry.intersects(icon));
}

void TestMenuPlacement::noScreen()
{
    QVERIFY(!MenuPlacement::place(QSize(350, 500), QRect(0, 0, 22, 22), QPoint(), {}));
}

void TestMenuPlacement::modePanel_data()
{
    QTest::addColumn<QList<ScreenArea>>("screens");
    QTest::addColumn<QPoint>("pointer");
    QTest::addColumn<QPoint>("expected");

    const ScreenArea first{QRect(0, 0, 1920, 1080), QRect(0, 24, 1920, 1016)};
    const ScreenArea second{QRect(1920, 0, 1280, 1024), QRect(1920, 0, 1280, 984)};
    // Centred, its bottom 120 px above the available area's bottom (1040 and 984).
    QTest::newRow("pointer on the first screen") << QList<ScreenArea>{first, second} << QPoint(100, 100)
                                                 << QPoint(960 - 150, 1040 - 120 - 64);
    QTest::newRow("pointer on the second screen") << QList<ScreenArea>{first, second} << QPoint(2500, 500)
                                                  << QPoint(1920 + 640 - 150, 984 - 120 - 64);
    QTest::newRow("pointer on no screen: the primary") << QList<ScreenArea>{first, second} << QPoint(-50, 4000)
                                                       << QPoint(960 - 150, 1040 - 120 - 64);
    QTest::newRow("no screen: 1440 × 900") << QList<ScreenArea>{} << QPoint(10, 10)
                                           << QPoint(720 - 150, 900 - 120 - 64);
}

void TestMenuPlacement::modePanel()
{
    QFETCH(QList<ScreenArea>, screens);
    QFETCH(QPoint, pointer);
    QFETCH(QPoint, expected);
    QCOMPARE(ModePanelPlacement::place(QSize(300, 64), pointer, screens), expected);
}

QTEST_APPLESS_MAIN(TestMenuPlacement)
#include "tst_menuplacement.moc"
