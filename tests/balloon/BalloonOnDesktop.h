#pragma once

// What the balloon tests on a real X server share: the window manager in use, the
// balloon's window, another application with the keyboard, and a click into the
// follow-up field that waits until the balloon stands still.
#include "WindowPlace.h"
#include "X11TestClient.h"

#include "balloon/BalloonPanel.h"
#include "balloon/ui/BalloonFooter.h"
#include "balloon/ui/BalloonView.h"
#include "balloon/ui/BalloonWindow.h"

#include <QGuiApplication>
#include <QLineEdit>
#include <QScreen>
#include <QTest>

namespace BalloonOnDesktop {

inline QString managerName()
{
    return qEnvironmentVariable("BRINDLARK_TEST_WM", QStringLiteral("openbox"));
}

inline BalloonWindow *windowOf(BalloonPanel *panel)
{
    return panel ? dynamic_cast<BalloonWindow *>(&panel->surface()) : nullptr;
}

// Another application's window over most of the screen, with the keyboard.
inline xcb_window_t openOtherApplication(X11TestClient &client)
{
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    const xcb_window_t other = client.createApplicationWindow(screen.adjusted(20, 20, -20, -60));
    for (int i = 0; i < 100 && client.wmState(other) != 1; ++i)
        QTest::qWait(20);
    client.activate(other);
    for (int i = 0; i < 150 && !client.isWithin(client.inputFocus(), other); ++i)
        QTest::qWait(20);
    return other;
}

// Clicks into the follow-up field once the balloon has stopped growing and stands
// where Qt believes it does; false where the server would not give the click to the
// balloon, so the click could not tell anything.
inline bool clickIntoField(X11TestClient &client, BalloonView *view)
{
    QWidget *window = view->window();
    QLineEdit *field = view->footer()->field();
    const DisplayConnection display;
    const auto fieldPlace = [&] { return QRect(field->mapToGlobal(QPoint(0, 0)), field->size()); };
    QRect last;
    QRect lastField;
    for (int i = 0; i < 50; ++i) {
        QTest::qWait(100);
        const QRect now = window->geometry();
        if (now == last && fieldPlace() == lastField && field->isVisible()
            && display.place(xcb_window_t(window->winId())) == now)
            break;
        last = now;
        lastField = fieldPlace();
    }
    const QPoint at = fieldPlace().center();
    client.moveTo(at.x(), at.y());
    client.sync();
    if (!display.pointerIsOver(xcb_window_t(window->winId())))
        return false;
    client.click(at.x(), at.y());
    return true;
}

} // namespace BalloonOnDesktop
