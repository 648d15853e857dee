// Escape in a balloon expanded into a window, read back from the X server under
// the window manager the session started (BRINDLARK_TEST_WM): the window gives
// the keyboard back to the application the user came from and stays where the
// user can see and reach it, above that application. It is left out of the task
// bar and the pager, so nothing else would bring it back.
#include "WindowPlace.h"
#include "X11TestClient.h"

#include "BalloonOnDesktop.h"
#include "BalloonRig.h"

#include "balloon/BalloonController.h"
#include "balloon/ui/BalloonFooter.h"
#include "balloon/ui/BalloonView.h"
#include "balloon/ui/BalloonWindow.h"
#include "balloon/ui/Balloons.h"
#include "platform/Clock.h"
#include "platform/TimerSource.h"

#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <QWindow>

using namespace BalloonOnDesktop;

class TestBalloonEscapeX11 : public QObject
{
    Q_OBJECT

private:
    static QString described(X11TestClient &client, xcb_window_t window, xcb_window_t other)
    {
        return QStringLiteral("WM_STATE %1, hidden %2, above the other application %3, focus on 0x%4 (window 0x%5, "
                              "other 0x%6)")
            .arg(client.wmState(window))
            .arg(client.hasNetState(window, "_NET_WM_STATE_HIDDEN"))
            .arg(client.stackedAbove(window, other))
            .arg(client.inputFocus(), 0, 16)
            .arg(window, 0, 16)
            .arg(other, 0, 16);
    }

    // Shown, not hidden, and stacked above the other application.
    static bool visibleAbove(X11TestClient &client, xcb_window_t window, xcb_window_t other)
    {
        client.sync();
        return client.wmState(window) == 1 && !client.hasNetState(window, "_NET_WM_STATE_HIDDEN")
            && client.stackedAbove(window, other);
    }

private Q_SLOTS:
    void initTestCase()
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            QSKIP("needs an X11 display and a window manager (run through tests/support/desktop-session.sh)");
        qInfo("window manager: %s", qPrintable(managerName()));
    }

    // Expanded into a window, clicked into, typed in, then Escape: the other
    // application has the keyboard again, the window still stands above it, and a
    // pointer at the window's centre is over the window, not over the application.
    void escapeKeepsTheWindowAboveTheApplication()
    {
        X11TestClient client;
        QVERIFY(client.ok());
        const xcb_window_t other = openOtherApplication(client);
        QVERIFY2(client.isWithin(client.inputFocus(), other), "the other application never got the keyboard");

        BalloonRig rig;
        Balloons balloons(TimerSource::system(), Clock::system());
        balloons.attach(rig.store, rig.memory, rig.host);
        const Card card = rig.addCard(QStringLiteral("A word in the other application"),
                                      {BalloonRig::turn(TurnState::Done, QStringLiteral("What the word means."))});
        balloons.show(card.id, std::nullopt, QRectF(500, 200, 120, 16));
        BalloonPanel *panel = balloons.controller()->current();
        BalloonWindow *window = windowOf(panel);
        QVERIFY(window);
        BalloonView *view = balloons.currentView();
        QVERIFY(view);
        QVERIFY(QTest::qWaitForWindowExposed(window));
        const QPointer<QLineEdit> field = view->footer()->field();
        QTRY_VERIFY(field->isVisible());
        QTRY_COMPARE(window->windowOpacity(), 1.0);
        const xcb_window_t id = xcb_window_t(window->winId());

        // What the header's Expand button does.
        balloons.controller()->toggleExpand(panel);
        QCOMPARE(panel->state().mode(), BalloonMode::Window);
        // A manager may first put a window that changes level under the one in use
        // (openbox does) and bring it back a moment later: the window must stand
        // above the application for a while before the click. Asked for again, a
        // card's window comes to the front.
        int held = 0;
        for (int i = 0; i < 150 && held < 5; ++i) {
            QTest::qWait(100);
            held = visibleAbove(client, id, other) ? held + 1 : 0;
            if (i == 20 && held == 0)
                balloons.host().openAsWindow(card.id);
        }
        QVERIFY2(held >= 5, qPrintable(QStringLiteral("expanded: ") + described(client, id, other)));

        QVERIFY2(clickIntoField(client, view), "the window does not take the pointer over its field");
        QTRY_VERIFY2(client.isWithin(client.inputFocus(), id),
                     qPrintable(QStringLiteral("after the click: ") + described(client, id, other)));
        client.type({}, XK_q);
        QTRY_COMPARE(field->text(), QStringLiteral("q"));

        client.type({}, XK_Escape);
        QTRY_VERIFY2(client.isWithin(client.inputFocus(), other),
                     qPrintable(QStringLiteral("after Escape: ") + described(client, id, other)));
        QVERIFY(panel->state().mode() == BalloonMode::Window);
        // A window manager may still be restacking: the window must be in front and stay there.
        QTRY_VERIFY2(visibleAbove(client, id, other),
                     qPrintable(QStringLiteral("after Escape: ") + described(client, id, other)));
        QTest::qWait(500);
        QVERIFY2(visibleAbove(client, id, other),
                 qPrintable(QStringLiteral("a moment after Escape: ") + described(client, id, other)));
        QVERIFY2(client.isWithin(client.inputFocus(), other),
                 qPrintable(QStringLiteral("a moment after Escape: ") + described(client, id, other)));

        const QPoint centre = window->geometry().center();
        client.moveTo(centre.x(), centre.y());
        client.sync();
        const DisplayConnection display;
        QVERIFY2(display.pointerIsOver(id),
                 qPrintable(QStringLiteral("the pointer at the window's centre %1,%2 is not over it: ")
                                .arg(centre.x())
                                .arg(centre.y())
                            + described(client, id, other)));
        // Typing goes on in the application.
        const int before = client.keyPresses(other);
        client.type({}, XK_x);
        QTRY_VERIFY2(client.keyPresses(other) > before, "a key typed after Escape reached nothing");
        QCOMPARE(field->text(), QStringLiteral("q"));

        balloons.closeAll();
        client.destroyWindow(other);
    }
};

QTEST_MAIN(TestBalloonEscapeX11)
#include "tst_balloonescape_x11.moc"
