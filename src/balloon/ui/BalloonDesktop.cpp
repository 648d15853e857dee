/*
 * Answers questions about the desktop through Qt where Qt knows the answer, and through XCB
 * requests on Qt's own X connection where it does not. The XCB functions return false when there
 * is no such connection.
 */
#include "balloon/ui/BalloonDesktop.h"

#include <QCursor>
#include <QGuiApplication>
#include <QtGui/qguiapplication_platform.h>
#include <QScreen>
#include <QWindow>

#include <xcb/xcb.h>

#include <cstdlib>

namespace BalloonDesktop {

QList<BalloonGeometry::Screen> screens()
{
    QList<BalloonGeometry::Screen> result;
    QScreen *primary = QGuiApplication::primaryScreen();
    if (primary)
        result.append({QRectF(primary->geometry()), QRectF(primary->availableGeometry())});
    for (QScreen *screen : QGuiApplication::screens()) {
        if (screen != primary)
            result.append({QRectF(screen->geometry()), QRectF(screen->availableGeometry())});
    }
    return result;
}

QPointF pointerPosition()
{
    return QCursor::pos();
}

bool anyButtonPressed()
{
    auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !x11->connection())
        return false;
    xcb_connection_t *connection = x11->connection();
    const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    if (!screen)
        return false;
    // This waits for the server's answer. The reply is allocated by XCB and belongs to the caller,
    // hence the free() below once the mask has been read.
    xcb_query_pointer_reply_t *reply =
        xcb_query_pointer_reply(connection, xcb_query_pointer(connection, screen->root), nullptr);
    if (!reply)
        return false;
    // Left, middle and right; other buttons do not count as pressed.
    constexpr uint16_t buttons = XCB_BUTTON_MASK_1 | XCB_BUTTON_MASK_2 | XCB_BUTTON_MASK_3;
    const bool pressed = (reply->mask & buttons) != 0;
    std::free(reply);
    return pressed;
}

bool moveOnDisplay(QWindow *window, QPoint topLeft)
{
    auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !x11->connection() || !window || !window->handle())
        return false;
    // Qt's units become device pixels: at a ratio of 2, (100, 50) is sent as (200, 100).
    const QPoint native = topLeft * window->devicePixelRatio();
    // A negative coordinate, as on a screen left of the origin, keeps its bits in the unsigned
    // value, and the server reads them as signed.
    const quint32 values[] = {quint32(native.x()), quint32(native.y())};
    xcb_configure_window(x11->connection(), xcb_window_t(window->winId()),
                         XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y, values);
    return true;
}

} // namespace BalloonDesktop
