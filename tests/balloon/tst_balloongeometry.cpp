/*
 * Checks the arithmetic that places, sizes and scrolls a balloon, with plain rectangles and
 * numbers in place of real windows and screens. Most tests are tables: a _data function fills the
 * rows, and the slot of the same name fetches one row, calls one BalloonGeometry function and
 * compares the result. The expected values are written out as numbers, so a change to a gap,
 * margin, limit or default size there shows up here as failed rows. Two screens side by side serve
 * the rows about choosing a screen, and the rows share no state that changes.
 */
#include "balloon/BalloonGeometry.h"

#include <QtTest>

using namespace BalloonGeometry;

using Anchor = std::optional<QRectF>;
using Visible = std::optional<QRectF>;
// QTest columns need types known to Qt's meta-type system. Anchor and Visible are two names for
// the same optional, so one declaration serves both, and a second would not compile.
Q_DECLARE_METATYPE(Anchor)
Q_DECLARE_METATYPE(Placement)
Q_DECLARE_METATYPE(QList<BalloonGeometry::Screen>)
Q_DECLARE_METATYPE(std::optional<BalloonGeometry::Screen>)

namespace {
const Screen wide{QRectF(0, 0, 1920, 1080), QRectF(0, 0, 1920, 1080)};
const Screen right{QRectF(1920, 0, 1280, 1024), QRectF(1920, 30, 1280, 994)};
// The inset area of `wide` runs from y 10 to 1070 and x 10 to 1910.
} // namespace

class TestBalloonGeometry : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void placement_data()
    {
        QTest::addColumn<Anchor>("anchor");
        QTest::addColumn<QPointF>("pointer");
        QTest::addColumn<QList<Screen>>("screens");
        QTest::addColumn<Placement>("expected");

        const QList<Screen> one{wide};
        // The anchor ends at 762 and the balloon starts 8 lower, at 770, which leaves 300 down to
        // 1070. That is enough, although 682 are free above.
        QTest::newRow("room below exactly 300 goes below despite more above")
            << Anchor(QRectF(200, 700, 80, 62)) << QPointF() << one << Placement{QRectF(200, 770, 384, 150), true};
        // Below, 1070 - 950 leaves 120; above, 510 - 10 leaves 500. The balloon's bottom goes to
        // 510, so its top is 510 - 150 = 360.
        QTest::newRow("more room above opens above, bottom 8 over the anchor")
            << Anchor(QRectF(200, 518, 80, 424)) << QPointF() << one << Placement{QRectF(200, 360, 384, 150), false};
        QTest::newRow("equal room goes below")
            << Anchor(QRectF(200, 218, 80, 644)) << QPointF() << one << Placement{QRectF(200, 870, 384, 150), true};
        QTest::newRow("no anchor: 14 under the pointer")
            << Anchor() << QPointF(500, 400) << one << Placement{QRectF(500, 414, 384, 150), true};
        // The inset area ends at 1910, so the left edge can be at most 1910 - 384 = 1526.
        QTest::newRow("near the right edge is pushed left")
            << Anchor(QRectF(1890, 100, 10, 10)) << QPointF() << one << Placement{QRectF(1526, 118, 384, 150), true};
        QTest::newRow("left of the area starts at its left")
            << Anchor(QRectF(-50, 100, 100, 10)) << QPointF() << one << Placement{QRectF(10, 118, 384, 150), true};
        QTest::newRow("no screens uses the fallback area")
            << Anchor(QRectF(1400, 100, 20, 10)) << QPointF() << QList<Screen>{}
            << Placement{QRectF(1430 - 384, 118, 384, 150), true};
        // On this screen the inset area ends at 1014, leaving 96 below the anchor, so the balloon
        // opens above it.
        QTest::newRow("the screen under the anchor, not the primary")
            << Anchor(QRectF(2000, 900, 50, 10)) << QPointF() << QList<Screen>{wide, right}
            << Placement{QRectF(2000, 900 - 8 - 150, 384, 150), false};
        // The default pointer (0, 0) lies on the first screen, which gives the sideways limit of
        // 1526. The height still follows the anchor: 5000 - 8 - 150 = 4842.
        QTest::newRow("an anchor on no screen uses the primary, clamped sideways only")
            << Anchor(QRectF(5000, 5000, 10, 10)) << QPointF() << QList<Screen>{wide, right}
            << Placement{QRectF(1526, 5000 - 158, 384, 150), false};
        QTest::newRow("an anchor on no screen uses the screen under the pointer")
            << Anchor(QRectF(5000, 5000, 10, 10)) << QPointF(2500, 500) << QList<Screen>{wide, right}
            << Placement{QRectF(3190 - 384, 5000 - 158, 384, 150), false};
        // The second screen's frame ends at 1024, above the pointer. Starting 14 under the
        // pointer, at 1064, leaves 6, so the balloon goes above with the same distance: its bottom
        // is at 1050 - 14 = 1036 and its top at 886.
        QTest::newRow("no anchor and the pointer in no screen's frame: the primary")
            << Anchor() << QPointF(2500, 1050) << QList<Screen>{wide, right}
            << Placement{QRectF(1526, 1044 - 158, 384, 150), false};
        // QRectF::intersects is false for a rectangle without width, so a search by intersection
        // alone would miss this anchor.
        QTest::newRow("a caret without width still finds its screen")
            << Anchor(QRectF(2100, 100, 0, 14)) << QPointF() << QList<Screen>{wide, right}
            << Placement{QRectF(2100, 122, 384, 150), true};
    }
    void placement()
    {
        QFETCH(Anchor, anchor);
        QFETCH(QPointF, pointer);
        QFETCH(QList<Screen>, screens);
        QFETCH(Placement, expected);
        const Placement got = place(anchor, pointer, screens);
        QCOMPARE(got.frame, expected.frame);
        QCOMPARE(got.growsDownward, expected.growsDownward);
    }

    void theMainScreenIsTheOneUnderThePointer_data()
    {
        QTest::addColumn<QPointF>("pointer");
        QTest::addColumn<QList<Screen>>("screens");
        QTest::addColumn<std::optional<Screen>>("expected");
        const QList<Screen> both{wide, right};
        QTest::newRow("on the primary") << QPointF(100, 100) << both << std::optional<Screen>(wide);
        QTest::newRow("on the second screen") << QPointF(2500, 500) << both << std::optional<Screen>(right);
        // QRectF::contains counts points on the edge, so x 1920 is inside both frames by that
        // measure; the row demands the right-hand screen.
        QTest::newRow("on the seam: the screen that starts there") << QPointF(1920, 10) << both
                                                                   << std::optional<Screen>(right);
        QTest::newRow("on the second screen's menu bar, outside its free area")
            << QPointF(2500, 5) << both << std::optional<Screen>(right);
        QTest::newRow("under the shorter screen, on none: the primary")
            << QPointF(2500, 1050) << both << std::optional<Screen>(wide);
        QTest::newRow("the primary listed first, whatever its place")
            << QPointF(-10, -10) << QList<Screen>{right, wide} << std::optional<Screen>(right);
        QTest::newRow("no screens") << QPointF(100, 100) << QList<Screen>{} << std::optional<Screen>();
    }
    void theMainScreenIsTheOneUnderThePointer()
    {
        QFETCH(QPointF, pointer);
        QFETCH(QList<Screen>, screens);
        QFETCH(std::optional<Screen>, expected);
        QCOMPARE(mainScreen(pointer, screens), expected);
    }

    void height_data()
    {
        QTest::addColumn<double>("chrome");
        QTest::addColumn<double>("content");
        QTest::addColumn<double>("expected");
        // The content counts for at most 330, so 60 + 330 gives 390. The next row's sum of 50 is
        // raised to 96.
        QTest::newRow("content capped") << 60.0 << 1000.0 << 390.0;
        QTest::newRow("floor") << 40.0 << 10.0 << 96.0;
        QTest::newRow("in between") << 50.0 << 200.0 << 250.0;
    }
    void height()
    {
        QFETCH(double, chrome);
        QFETCH(double, content);
        QFETCH(double, expected);
        QCOMPARE(heightFor(chrome, content), expected);
    }

    void resize_data()
    {
        QTest::addColumn<QRectF>("frame");
        QTest::addColumn<double>("height");
        QTest::addColumn<bool>("growsDownward");
        QTest::addColumn<Visible>("visible");
        QTest::addColumn<std::optional<QRectF>>("expected");
        const Visible screen = QRectF(0, 0, 1920, 1080);
        // An empty result means that the frame stays as it is; a difference under half a pixel is
        // not worth a resize.
        QTest::newRow("0.4 away stays") << QRectF(10, 100, 384, 200) << 200.4 << true << screen << std::optional<QRectF>();
        QTest::newRow("0.6 away resizes keeping the top")
            << QRectF(10, 100, 384, 200) << 200.6 << true << screen << std::optional<QRectF>(QRectF(10, 100, 384, 200.6));
        // The bottom edge stays at 650, so the top moves to 650 - 300 = 350.
        QTest::newRow("above the anchor keeps the bottom")
            << QRectF(10, 500, 384, 150) << 300.0 << false << screen << std::optional<QRectF>(QRectF(10, 350, 384, 300));
        // Keeping the top would end at 1300. The limit is 1080 - 6 = 1074, so the top becomes 774.
        QTest::newRow("near the bottom moves up to 6 over it")
            << QRectF(10, 1000, 384, 50) << 300.0 << true << screen << std::optional<QRectF>(QRectF(10, 774, 384, 300));
        // Fitting the bottom would put the top at 1074 - 2000 = -926; the top margin wins and the
        // balloon runs off below.
        QTest::newRow("taller than the screen keeps the top 6 under it")
            << QRectF(10, 100, 384, 150) << 2000.0 << true << screen << std::optional<QRectF>(QRectF(10, 6, 384, 2000));
        QTest::newRow("no screen: no margin")
            << QRectF(10, 1000, 384, 50) << 300.0 << true << Visible() << std::optional<QRectF>(QRectF(10, 1000, 384, 300));
        QTest::newRow("bar keeps its top edge")
            << QRectF(10, 100, 384, 300) << barHeight << true << screen << std::optional<QRectF>(QRectF(10, 100, 384, 36));
    }
    void resize()
    {
        QFETCH(QRectF, frame);
        QFETCH(double, height);
        QFETCH(bool, growsDownward);
        QFETCH(Visible, visible);
        QFETCH(std::optional<QRectF>, expected);
        QCOMPARE(resized(frame, height, growsDownward, visible), expected);
    }

    void fitAndWindow()
    {
        const Visible screen = QRectF(0, 0, 1920, 1080);
        // Both edges are pushed back into the inset area: 1910 - 560 = 1350 and 1070 - 660 = 410.
        QCOMPARE(fitted(QRectF(1700, 900, 384, 150), expandedSize, screen), QRectF(1350, 410, 560, 660));
        // The inset area is 580 high, less than the 660 wanted, so the height is cut and the top
        // goes to 10. The width fits, so x stays at 100.
        QCOMPARE(fitted(QRectF(100, 100, 384, 150), expandedSize, QRectF(0, 0, 800, 600)), QRectF(100, 10, 560, 580));
        QCOMPARE(fitted(QRectF(100, 100, 384, 150), expandedSize, Visible()), QRectF(100, 100, 560, 660));
        // Centred: (1920 - 560) / 2 = 680 and (1080 - 660) / 2 = 210. On the 600 high screen
        // below, the height gives way by 40, not by the 20 that fitted leaves.
        QCOMPARE(windowFrame(screen), QRectF(680, 210, 560, 660));
        QCOMPARE(windowFrame(Visible()), QRectF(440, 120, 560, 660));
        QCOMPARE(windowFrame(QRectF(0, 0, 1024, 600)).height(), 560.0);
    }

    void remembered()
    {
        QCOMPARE(rememberedFrame(QRectF(10, 100, 384, 36), true, 300.0, true), QRectF(10, 100, 384, 300));
        // A balloon collapsed to its bar is remembered at full height. This one grows upward, so
        // its bottom at 536 is kept and the top becomes 236.
        QCOMPARE(rememberedFrame(QRectF(10, 500, 384, 36), true, 300.0, false), QRectF(10, 236, 384, 300));
        QCOMPARE(rememberedFrame(QRectF(10, 500, 384, 200), false, 300.0, true), QRectF(10, 500, 384, 200));
    }

    void scrollStep_data()
    {
        QTest::addColumn<int>("nudge");
        QTest::addColumn<double>("from");
        QTest::addColumn<double>("document");
        QTest::addColumn<double>("visible");
        QTest::addColumn<std::optional<double>>("expected");
        // A step is 0.6 of the visible height, 198 of 330. The furthest position is 1000 - 330 =
        // 670, which stops the next row short of 792.
        QTest::newRow("down a step") << int(Nudge::Down) << 0.0 << 1000.0 << 330.0 << std::optional<double>(198);
        QTest::newRow("down stops at the end") << int(Nudge::Down) << 594.0 << 1000.0 << 330.0 << std::optional<double>(670);
        QTest::newRow("short content stays at 0") << int(Nudge::Down) << 0.0 << 200.0 << 330.0 << std::optional<double>(0);
        // 0.6 of 100 would be 60, so the minimum step of 80 applies.
        QTest::newRow("small view steps 80") << int(Nudge::Down) << 0.0 << 1000.0 << 100.0 << std::optional<double>(80);
        QTest::newRow("up stops at 0") << int(Nudge::Up) << 100.0 << 1000.0 << 330.0 << std::optional<double>(0);
        QTest::newRow("top") << int(Nudge::Top) << 500.0 << 1000.0 << 330.0 << std::optional<double>(0);
        QTest::newRow("bottom") << int(Nudge::Bottom) << 0.0 << 1000.0 << 330.0 << std::optional<double>(670);
        // The empty optional means no scrolling at all, unlike 0, which is a position.
        QTest::newRow("next does nothing") << int(Nudge::Next) << 0.0 << 1000.0 << 330.0 << std::optional<double>();
        QTest::newRow("previous does nothing") << int(Nudge::Previous) << 0.0 << 1000.0 << 330.0 << std::optional<double>();
    }
    void scrollStep()
    {
        QFETCH(int, nudge);
        QFETCH(double, from);
        QFETCH(double, document);
        QFETCH(double, visible);
        QFETCH(std::optional<double>, expected);
        QCOMPARE(scrolled(Nudge(Nudge::Value(nudge)), from, document, visible), expected);
    }
};

// Rectangle arithmetic needs no window system, so a main without a GUI application is enough.
QTEST_GUILESS_MAIN(TestBalloonGeometry)
#include "tst_balloongeometry.moc"
