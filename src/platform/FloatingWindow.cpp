#include "platform/FloatingWindow.h"

#include <QGuiApplication>
#include <QWindow>

#include <xcb/xcb.h>
#include <xcb/xfixes.h>

#include <cstdlib>
#include <memory>

namespace {

struct FreeDeleter
{
    void operator()(void *p) const { std::free(p); }
};

xcb_connection_t *x11Connection()
{
    auto *app = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return app ? app->connection() : nullptr;
}

xcb_atom_t atom(xcb_connection_t *c, const char *name)
{
    std::unique_ptr<xcb_intern_atom_reply_t, FreeDeleter> reply(
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, quint16(qstrlen(name)), name), nullptr));
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

} // namespace

void FloatingWindow::keepOnEveryWorkspace(QWindow *window)
{
    xcb_connection_t *c = x11Connection();
    if (!c || !window)
        return;
    const xcb_window_t id = xcb_window_t(window->winId());

    const quint32 allDesktops = 0xFFFFFFFF;
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, atom(c, "_NET_WM_DESKTOP"), XCB_ATOM_CARDINAL, 32, 1,
                        &allDesktops);
    // Qt merges its own states into this list when it maps the window.
    const xcb_atom_t states[] = {atom(c, "_NET_WM_STATE_STICKY"), atom(c, "_NET_WM_STATE_SKIP_TASKBAR"),
                                 atom(c, "_NET_WM_STATE_SKIP_PAGER")};
    xcb_change_property(c, XCB_PROP_MODE_APPEND, id, atom(c, "_NET_WM_STATE"), XCB_ATOM_ATOM, 32, 3, states);
    xcb_flush(c);
}

void FloatingWindow::setClickThrough(QWindow *window, bool through)
{
    if (!window)
        return;
    window->setFlag(Qt::WindowTransparentForInput, through);
    xcb_connection_t *c = x11Connection();
    // Before the native window exists Qt sets no input shape at all.
    if (through || !c || !window->handle())
        return;
    xcb_xfixes_set_window_shape_region(c, xcb_window_t(window->winId()), XCB_SHAPE_SK_INPUT, 0, 0, XCB_NONE);
    xcb_flush(c);
}

void FloatingWindow::inputShapeFollowsSize(QWindow *window, const QByteArray &eventType, const void *message)
{
    if (!window || !message || eventType != "xcb_generic_event_t"
        || window->flags().testFlag(Qt::WindowTransparentForInput))
        return;
    // A new size: the server's report and the window manager's synthetic one
    // alike (Qt keeps only the last of those queued for a window, and either may
    // be that last), and the exposure of what a resize uncovered, which the
    // server sends once the window is larger.
    const auto *event = static_cast<const xcb_generic_event_t *>(message);
    xcb_window_t target = XCB_NONE;
    switch (event->response_type & 0x7f) {
    case XCB_CONFIGURE_NOTIFY:
        target = static_cast<const xcb_configure_notify_event_t *>(message)->window;
        break;
    case XCB_EXPOSE:
        if (static_cast<const xcb_expose_event_t *>(message)->count == 0)
            target = static_cast<const xcb_expose_event_t *>(message)->window;
        break;
    default:
        return;
    }
    xcb_connection_t *c = x11Connection();
    if (!c || !window->handle() || target != xcb_window_t(window->winId()))
        return;
    // Setting it, even to the same none, is what tells the window manager.
    xcb_xfixes_set_window_shape_region(c, target, XCB_SHAPE_SK_INPUT, 0, 0, XCB_NONE);
    xcb_flush(c);
}

QByteArray FloatingWindow::compositingManagerSelection()
{
    // n is the X screen that every output of this display belongs to.
    int number = 0;
    char *host = nullptr;
    int display = 0;
    if (xcb_parse_display(nullptr, &host, &display, &number))
        std::free(host);
    return "_NET_WM_CM_S" + QByteArray::number(number);
}

bool FloatingWindow::translucencyShows()
{
    xcb_connection_t *c = x11Connection();
    if (!c)
        return true;
    const QByteArray name = compositingManagerSelection();
    std::unique_ptr<xcb_get_selection_owner_reply_t, FreeDeleter> owner(
        xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, atom(c, name.constData())), nullptr));
    return owner && owner->owner != XCB_NONE;
}

FloatingWindow::FocusChange FloatingWindow::keyboardFocusChange(const QByteArray &eventType, const void *message)
{
    if (eventType != "xcb_generic_event_t" || !message)
        return FocusChange::None;
    const auto *event = static_cast<const xcb_generic_event_t *>(message);
    const quint8 type = event->response_type & 0x7f;
    if (type != XCB_FOCUS_IN && type != XCB_FOCUS_OUT)
        return FocusChange::None;
    // FocusIn and FocusOut share one layout.
    const auto *focus = static_cast<const xcb_focus_in_event_t *>(message);
    if (focus->mode == XCB_NOTIFY_MODE_GRAB || focus->mode == XCB_NOTIFY_MODE_UNGRAB)
        return FocusChange::None;
    if (focus->detail == XCB_NOTIFY_DETAIL_POINTER || focus->detail == XCB_NOTIFY_DETAIL_INFERIOR)
        return FocusChange::None;
    return type == XCB_FOCUS_IN ? FocusChange::Gained : FocusChange::Lost;
}

bool FloatingWindow::reportsKeyboardFocus()
{
    return x11Connection() != nullptr;
}
