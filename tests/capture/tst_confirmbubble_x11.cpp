// The Send bubble on a real X server with a window manager, beside another
// application that has the keyboard.
#include "X11TestClient.h"
#include "capture/ui/BubblePanel.h"
#include "capture/ui/BubbleView.h"
#include "capture/ui/ConfirmBubble.h"
#include "platform/TimerSource.h"

#include <QApplication>
#include <QDir>
#include <QScreen>
#include <QTest>
#include <QWindow>

// Puts a ConfirmBubble on a live X display and checks its position and that showing or clicking it
// leaves the keyboard with another application. Each test moves the real pointer first and hands
// QCursor::pos() to show(), so the placement follows from the coordinates given to moveTo(). On
// any platform but xcb, initTestCase() skips, which skips the tests after it too.
class TestConfirmBubbleX11 : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            QSKIP("needs an X11 display and a window manager (run through tests/support/desktop-session.sh)");
    }

    void theOtherApplicationKeepsTheKeyboardAndTheFirstClickSends()
    {
        X11TestClient client;
        ForeignApplication other;
        const xcb_window_t otherWindow = other.waitUntilActive(client);
        QVERIFY2(otherWindow != XCB_NONE, "the other application never became active");
        // Recorded before the bubble exists, then compared once it is shown and again after the
        // click.
        const xcb_window_t focus = client.inputFocus();

        client.moveTo(700, 400);
        ConfirmBubble bubble(TimerSource::system());
        int confirms = 0;
        int expiries = 0;
        bubble.onExpire = [&] { ++expiries; };
        bubble.show(QCursor::pos(), 5, [&] { ++confirms; });
        BubblePanel *panel = bubble.panel();
        QVERIFY(QTest::qWaitForWindowExposed(panel));
        // The geometry check and the screenshot wait for full opacity. With the pointer at (700,
        // 400) the left edge is 700 + 10 = 710. QRect's bottom is the last row inside, so one is
        // added to get the edge 400 - 12 = 388.
        QTRY_COMPARE(panel->windowOpacity(), 1.0);
        // Above and to the right of the pointer.
        QCOMPARE(panel->geometry().bottomLeft() + QPoint(0, 1), QPoint(710, 388));

        const QString folder = QCoreApplication::applicationDirPath() + QStringLiteral("/screenshots");
        QDir().mkpath(folder);
        panel->repaint();
        const QRect around = panel->frameGeometry().adjusted(-24, -24, 24, 24);
        const QPixmap shot = panel->screen()->grabWindow(0, around.x(), around.y(), around.width(), around.height());
        QVERIFY(shot.save(folder + QStringLiteral("/send-bubble.png")));

        QCOMPARE(client.activeWindow(), otherWindow);
        QCOMPARE(client.inputFocus(), focus);

        // One click on the inactive bubble presses the button.
        const QPoint centre = panel->mapToGlobal(panel->rect().center());
        client.click(centre.x(), centre.y());
        QTRY_COMPARE(confirms, 1);
        // Confirming also closes the bubble: panel() is null from here on.
        QVERIFY(!bubble.panel());
        QCOMPARE(expiries, 0);
        QCOMPARE(client.activeWindow(), otherWindow);
        QCOMPARE(client.inputFocus(), focus);
        QVERIFY(QGuiApplication::focusWindow() == nullptr);
    }

    void theBubbleSitsOnTheScreenUnderThePointer()
    {
        X11TestClient client;
        client.moveTo(QGuiApplication::primaryScreen()->geometry().right() - 2, 300);
        ConfirmBubble bubble(TimerSource::system());
        bubble.show(QCursor::pos(), 5, {});
        QVERIFY(QTest::qWaitForWindowExposed(bubble.panel()));
        const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
        // On a screen 1920 wide with no side panels, right() is 1919: the pointer stands at 1917
        // and the bubble ends at 1915.
        QCOMPARE(bubble.panel()->geometry().right(), available.right() - 4);
    }
};

QTEST_MAIN(TestConfirmBubbleX11)
#include "tst_confirmbubble_x11.moc"
