/*
 * Checks where the confirm bubble is placed, which of its callbacks run and when, and how its
 * window behaves. Placement is tested as a pure calculation on made-up screens. The callback tests
 * run show, click, dismiss and waiting against a fake clock, so the 5 s lifetime takes no real
 * time. The window tests use real widgets and partly need the event loop, for activation and for
 * deleting old panels.
 */
#include "FakeClock.h"
#include "FakeTimerSource.h"
#include "capture/ui/BubblePanel.h"
#include "capture/ui/BubbleView.h"
#include "capture/ui/ConfirmBubble.h"

#include <QApplication>
#include <QGuiApplication>
#include <QTest>
#include <QWindow>

namespace {

// A main screen with a top panel, and a second screen to its right with a dock below.
const ScreenArea mainScreen{QRect(0, 0, 1920, 1080), QRect(0, 32, 1920, 1048)};
// The first rectangle is the whole screen, the second the part left free by panels and docks. Here
// the free part ends at y = 984, 40 above the bottom of the screen.
const ScreenArea secondScreen{QRect(1920, 0, 1280, 1024), QRect(1920, 0, 1280, 984)};
// A fixed size instead of a real panel's, so the expected positions do not depend on font or
// style.
const QSize bubble(80, 34);

} // namespace

class TestConfirmBubble : public QObject
{
    Q_OBJECT

    struct Fixture
    {
        // The order of these three matters: each is built from the one before, and on destruction
        // the bubble goes first, while its timers and clock still exist.
        FakeClock clock;
        FakeTimerSource timers{clock};
        ConfirmBubble bubble{timers};
        int confirms = 0;
        int expiries = 0;

        Fixture()
        {
            // The callbacks hold this, so a Fixture must stay where it was built and not be copied
            // or moved.
            bubble.onExpire = [this] { ++expiries; };
        }
        void show() { bubble.show(QPoint(400, 400), 5, [this] { ++confirms; }); }
        void click()
        {
            // A missing panel fails the test and leaves click() before the null pointer is used,
            // but the caller carries on with its next line.
            QVERIFY(bubble.panel());
            QTest::mouseClick(bubble.panel()->button(), Qt::LeftButton);
        }
    };

private Q_SLOTS:
    // Unclamped, the 80 x 34 bubble has its top left at pointer + (10, -12 - 34), so (500, 500)
    // gives (510, 454). Clamping then keeps it 4 inside the free area of the chosen screen.
    void placement_data()
    {
        QTest::addColumn<QPoint>("pointer");
        QTest::addColumn<QList<ScreenArea>>("screens");
        QTest::addColumn<QPoint>("topLeft");

        const QList<ScreenArea> two{mainScreen, secondScreen};
        // Bottom-left corner 10 right of and 12 above the pointer.
        QTest::newRow("beside the pointer") << QPoint(500, 500) << two << QPoint(510, 500 - 12 - 34);
        QTest::newRow("5 from the right edge: the right edge lies 4 inside")
            << QPoint(1915, 500) << two << QPoint(1920 - 4 - 80, 454);
        QTest::newRow("just below the top panel: the top edge lies 4 below it")
            << QPoint(500, 40) << two << QPoint(510, 32 + 4);
        // The pointer is off every screen here, so the first one is used: -8 + 10 = 2 is moved to
        // 4. With a pointer on the screen the offset of 10 already keeps the bubble clear of the
        // left margin.
        QTest::newRow("near the left edge") << QPoint(-8, 500) << two << QPoint(4, 454);
        // At y = 1000 the pointer is over the dock, outside the free area but on the screen. The
        // screen must therefore be chosen by its whole rectangle; choosing by the free area would
        // send the bubble to the main screen.
        QTest::newRow("second screen: clamped to its own area")
            << QPoint(3190, 1000) << two << QPoint(1920 + 1280 - 4 - 80, 984 - 4 - 34);
        QTest::newRow("second screen, above its dock") << QPoint(2500, 300) << two << QPoint(2510, 254);
        QTest::newRow("on no screen: clamped to the main screen")
            << QPoint(3500, 2000) << two << QPoint(1920 - 4 - 80, 32 + 1048 - 4 - 34);
        QTest::newRow("no screens at all: not clamped") << QPoint(-50, -50) << QList<ScreenArea>{}
                                                        << QPoint(-40, -96);
        // No position satisfies all four edges, so the order of clamping shows. Left would want x
        // = 1004 and right 966: right wins. Bottom would want y = 982 and top 1004: top wins.
        QTest::newRow("a screen too small: the right and top edges stay inside")
            << QPoint(1010, 1010) << QList<ScreenArea>{{QRect(1000, 1000, 50, 20), QRect(1000, 1000, 50, 20)}}
            << QPoint(1000 + 50 - 4 - 80, 1000 + 4);
    }

    void placement()
    {
        QFETCH(QPoint, pointer);
        QFETCH(QList<ScreenArea>, screens);
        QFETCH(QPoint, topLeft);
        QCOMPARE(ConfirmBubble::placement(pointer, bubble, screens), topLeft);
    }

    void callbacks_data()
    {
        // Steps: "show", "click", "dismiss", or a number of milliseconds to wait.
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<int>("confirms");
        QTest::addColumn<int>("expiries");
        QTest::addColumn<bool>("shownAtEnd");

        QTest::newRow("a click within the 5 s confirms once and never expires")
            << QStringList{"show", "1500", "click", "10000"} << 1 << 0 << false;
        QTest::newRow("no click: still shown just before 5 s")
            << QStringList{"show", "4999"} << 0 << 0 << true;
        QTest::newRow("no click: at 5 s it expires once")
            << QStringList{"show", "5000", "10000"} << 0 << 1 << false;
        QTest::newRow("dismissed before the 5 s: neither runs")
            << QStringList{"show", "2000", "dismiss", "10000"} << 0 << 0 << false;
        // The clock ends at 6999, well past the first bubble's deadline of 5000, so the first
        // timer must be stopped by the second show or it would take the new bubble away.
        QTest::newRow("a second show after 2 s lives its own full 5 s")
            << QStringList{"show", "2000", "show", "4999"} << 0 << 0 << true;
        QTest::newRow("a second show after 2 s expires once, 7 s after the first")
            << QStringList{"show", "2000", "show", "5000", "10000"} << 0 << 1 << false;
        QTest::newRow("a click on the second bubble runs only its own confirm")
            << QStringList{"show", "2000", "show", "click", "10000"} << 1 << 0 << false;
        QTest::newRow("dismiss without a bubble does nothing") << QStringList{"dismiss", "10000"} << 0 << 0 << false;
    }

    void callbacks()
    {
        QFETCH(QStringList, steps);
        QFETCH(int, confirms);
        QFETCH(int, expiries);
        QFETCH(bool, shownAtEnd);

        Fixture f;
        // The first show counts its confirms here, later ones in f.confirms. The two are added at
        // the end, so a click that ran both callbacks would give 2 instead of 1.
        QList<int> firstConfirms;
        bool first = true;
        for (const QString &step : steps) {
            if (step == QLatin1String("show")) {
                if (first)
                    f.bubble.show(QPoint(400, 400), 5, [&] { firstConfirms << 1; });
                else
                    f.show();
                first = false;
            } else if (step == QLatin1String("click")) {
                f.click();
            } else if (step == QLatin1String("dismiss")) {
                f.bubble.dismiss();
            } else {
                // Any other step is read as milliseconds. The words must be spelled exactly,
                // because toInt() turns other text into 0.
                f.timers.advance(step.toInt());
            }
        }
        const int total = f.confirms + int(firstConfirms.size());
        QCOMPARE(total, confirms);
        QCOMPARE(f.expiries, expiries);
        QCOMPARE(f.bubble.panel() != nullptr, shownAtEnd);
        QCOMPARE(f.bubble.isShown(), shownAtEnd);
    }

    void aClickTakesTheBubbleAwayBeforeConfirming()
    {
        Fixture f;
        bool shownDuringConfirm = true;
        // Looks at the panel from inside the callback: the bubble must already be gone by then, so
        // a confirm handler finds none on screen.
        f.bubble.show(QPoint(400, 400), 5, [&] { shownDuringConfirm = f.bubble.panel() != nullptr; });
        f.click();
        QVERIFY(!shownDuringConfirm);
    }

    void eachShowMakesANewWindowAndOrdersTheOldOneOut()
    {
        Fixture f;
        f.show();
        // QPointer turns null when the panel is deleted, so the old window can be checked whether
        // it is already gone or only hidden.
        QPointer<BubblePanel> old = f.bubble.panel();
        f.show();
        QVERIFY(f.bubble.panel() != old);
        QVERIFY(!old || !old->isVisible());
        // Deletion may wait for the event loop, so this keeps processing events until the pointer
        // is null or the time runs out.
        QTRY_VERIFY(old.isNull());
    }

    void theWindowNeverTakesTheKeyboard()
    {
        QWidget other;
        other.show();
        other.activateWindow();
        // Another window has to hold the focus first; otherwise the comparison after the click
        // would prove nothing.
        QVERIFY(QTest::qWaitForWindowActive(&other));

        Fixture f;
        f.show();
        BubblePanel *panel = f.bubble.panel();
        QVERIFY(panel->isVisible());
        QVERIFY(panel->testAttribute(Qt::WA_ShowWithoutActivating));
        QCOMPARE(panel->windowType(), Qt::ToolTip);
        QVERIFY(panel->windowFlags() & Qt::WindowDoesNotAcceptFocus);
        QVERIFY(panel->windowFlags() & Qt::WindowStaysOnTopHint);
        QCOMPARE(panel->button()->focusPolicy(), Qt::NoFocus);
        // The checks on panel come before this, since the click takes the bubble away and the
        // pointer must not be used afterwards.
        f.click();
        QCOMPARE(QGuiApplication::focusWindow(), other.windowHandle());
        QCOMPARE(f.confirms, 1);
    }

    void theWindowFitsTheButtonWithItsMargin()
    {
        Fixture f;
        f.show();
        BubblePanel *panel = f.bubble.panel();
        const QSize button = panel->button()->sizeHint();
        // The margin counts twice in each direction, once per side.
        QCOMPARE(panel->size(), button + QSize(2 * BubblePanel::margin, 2 * BubblePanel::margin));
        QCOMPARE(panel->button()->text(), QStringLiteral("Send"));
        QCOMPARE(panel->button()->toolTip(), QStringLiteral("Get an answer for this selection"));
    }

    void rightToLeftPutsTheSymbolAfterTheText()
    {
        BubbleView view;
        // Both pictures are taken at the preferred size without showing the view. The equal sizes
        // checked below mean that the difference lies in what is drawn, not in the dimensions.
        view.resize(view.sizeHint());
        const QImage leftToRight = view.grab().toImage();
        view.setLayoutDirection(Qt::RightToLeft);
        const QImage rightToLeft = view.grab().toImage();
        QVERIFY(leftToRight != rightToLeft);
        QCOMPARE(leftToRight.size(), rightToLeft.size());
    }
};

// Widgets need a full QApplication, so unlike a test without a GUI this one needs a working
// platform plugin.
QTEST_MAIN(TestConfirmBubble)
#include "tst_confirmbubble.moc"
