#include "platform/FloatingWindow.h"

#include "platform/X11Connection.h"

#include <QGuiApplication>
#include <QList>
#include <QSize>
#include <QWindow>

#include <xcb/xcb.h>
#include <xcb/xfixes.h>

#include <cstdlib>
#include <initializer_list>
#include <memory>

namespace {

xcb_connection_t *x11Connection()
{
    return applicationConnection();
}

xcb_atom_t atom(xcb_connection_t *c, const char *name)
{
    const auto reply = ownedReply(xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, quint16(qstrlen(name)), name), nullptr));
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

// The window's geometry as the server holds it now, in device pixels; null off X11
// or before the native window exists.
auto serverGeometry(QWindow *window)
{
    xcb_connection_t *c = x11Connection();
    return ownedReply(c && window && window->handle()
                          ? xcb_get_geometry_reply(c, xcb_get_geometry(c, xcb_window_t(window->winId())), nullptr)
                          : nullptr);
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

void FloatingWindow::trueSizeInReport(QWindow *window, const QByteArray &eventType, void *message)
{
    if (!window || !message || eventType != "xcb_generic_event_t")
        return;
    auto *event = static_cast<xcb_configure_notify_event_t *>(message);
    // Only a synthetic report (sent by a client, the high bit set) can be stale.
    if (event->response_type != (XCB_CONFIGURE_NOTIFY | 0x80))
        return;
    if (!window->handle() || event->window != xcb_window_t(window->winId()))
        return;
    if (const auto geometry = serverGeometry(window)) {
        event->width = geometry->width;
        event->height = geometry->height;
    }
}

QSize FloatingWindow::serverSize(QWindow *window)
{
    const auto geometry = serverGeometry(window);
    if (!geometry)
        return {};
    return (QSizeF(geometry->width, geometry->height) / window->devicePixelRatio()).toSize();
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
    const auto owner =
        ownedReply(xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, atom(c, name.constData())), nullptr));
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

namespace {

// The 32-bit items of a property of any type; empty when it is not set.
QList<quint32> property32(xcb_connection_t *c, xcb_window_t window, xcb_atom_t name)
{
    const auto reply =
        ownedReply(xcb_get_property_reply(c, xcb_get_property(c, 0, window, name, XCB_ATOM_ANY, 0, 4096), nullptr));
    if (!reply || reply->format != 32)
        return {};
    const auto *data = static_cast<const quint32 *>(xcb_get_property_value(reply.get()));
    return QList<quint32>(data, data + xcb_get_property_value_length(reply.get()) / 4);
}

xcb_window_t rootOf(xcb_connection_t *c)
{
    return xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
}

bool supportedByWindowManager(xcb_connection_t *c, const char *name)
{
    return property32(c, rootOf(c), atom(c, "_NET_SUPPORTED")).contains(atom(c, name));
}

// A request to the window manager, sent as the EWMH says: to the root window.
void tellWindowManager(xcb_connection_t *c, xcb_window_t window, const char *type, std::initializer_list<quint32> data)
{
    xcb_client_message_event_t event = {};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = window;
    event.type = atom(c, type);
    int i = 0;
    for (const quint32 value : data)
        event.data.data32[i++] = value;
    xcb_send_event(c, 0, rootOf(c), XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char *>(&event));
}

// The EWMH source indication of a request made for a direct act of the user.
constexpr quint32 fromPager = 2;
constexpr quint32 iconicState = 3;

} // namespace

void FloatingWindow::leaveWindowGroup(QWindow *window)
{
    xcb_connection_t *c = x11Connection();
    if (!c || !window)
        return;
    const xcb_window_t id = xcb_window_t(window->winId());
    // WM_HINTS: nine items; the window group is the last, flagged by bit 6.
    QList<quint32> hints = property32(c, id, XCB_ATOM_WM_HINTS);
    hints.resize(9);
    hints[0] |= 1u << 6;
    hints[8] = id;
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, XCB_ATOM_WM_HINTS, XCB_ATOM_WM_HINTS, 32, 9, hints.constData());
    xcb_flush(c);
}

void FloatingWindow::orderFront(QWindow *window)
{
    xcb_connection_t *c = x11Connection();
    if (!c || !window || !window->handle())
        return;
    const xcb_window_t id = xcb_window_t(window->winId());
    // Mapping a minimized window again asks for it to be shown (ICCCM 4.1.4).
    const QList<quint32> state = property32(c, id, atom(c, "WM_STATE"));
    if (!state.isEmpty() && state.first() == iconicState)
        xcb_map_window(c, id);
    if (supportedByWindowManager(c, "_NET_RESTACK_WINDOW")) {
        tellWindowManager(c, id, "_NET_RESTACK_WINDOW", {fromPager, XCB_NONE, XCB_STACK_MODE_ABOVE});
    } else {
        // Only a raise is left, which xfwm4 also takes for a wish to be
        // activated: it is made only when another window stands above.
        const QList<quint32> stacking = property32(c, rootOf(c), atom(c, "_NET_CLIENT_LIST_STACKING"));
        if (stacking.isEmpty() || stacking.last() != id) {
            const quint32 above = XCB_STACK_MODE_ABOVE;
            xcb_configure_window(c, id, XCB_CONFIG_WINDOW_STACK_MODE, &above);
        }
    }
    xcb_flush(c);
}

quintptr FloatingWindow::activeWindow()
{
    xcb_connection_t *c = x11Connection();
    if (!c)
        return 0;
    const QList<quint32> active = property32(c, rootOf(c), atom(c, "_NET_ACTIVE_WINDOW"));
    return active.isEmpty() ? 0 : active.first();
}

void FloatingWindow::requestKeyboard(QWindow *window, quint32 clickTime)
{
    xcb_connection_t *c = x11Connection();
    if (!c || !window || !window->handle())
        return;
    const xcb_window_t id = xcb_window_t(window->winId());
    // Qt would set the focus itself, behind the window manager's back, and kwin
    // takes that for focus stealing and puts the focus back; it also refuses the
    // same request made as the application's. The click is the user's own act on
    // this window, which is what a request marked as coming from a pager says.
    // The window's user time, 0 while it was shown without focus, becomes the click's.
    xcb_window_t timeWindow = id;
    if (const QList<quint32> separate = property32(c, id, atom(c, "_NET_WM_USER_TIME_WINDOW")); !separate.isEmpty())
        timeWindow = separate.first();
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, timeWindow, atom(c, "_NET_WM_USER_TIME"), XCB_ATOM_CARDINAL, 32, 1,
                        &clickTime);
    if (supportedByWindowManager(c, "_NET_ACTIVE_WINDOW"))
        tellWindowManager(c, id, "_NET_ACTIVE_WINDOW", {fromPager, clickTime, quint32(activeWindow())});
    else
        xcb_set_input_focus(c, XCB_INPUT_FOCUS_PARENT, id, clickTime);
    xcb_flush(c);
}

quintptr FloatingWindow::giveKeyboardBack(QWindow *window, quintptr to, bool staysInFront)
{
    xcb_connection_t *c = x11Connection();
    if (!c || !window || !window->handle())
        return 0;
    const xcb_window_t id = xcb_window_t(window->winId());
    const auto focus = ownedReply(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    if (!focus || focus->focus != id)
        return 0;
    const QList<quint32> managed = property32(c, rootOf(c), atom(c, "_NET_CLIENT_LIST"));
    // Still listed is not enough: the manager may not have heard yet that it went.
    const auto exists = [c](xcb_window_t window) {
        return ownedReply(xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, window), nullptr)) != nullptr;
    };
    xcb_window_t target = to != 0 && xcb_window_t(to) != id && managed.contains(quint32(to)) && exists(xcb_window_t(to))
        ? xcb_window_t(to)
        : XCB_NONE;
    if (target == XCB_NONE) {
        // Gone: the window the manager stacks highest among those a user works in.
        // Left to itself, a manager may pick this very window again (mutter
        // does, as it also offers to take the focus).
        const QList<quint32> stacking = property32(c, rootOf(c), atom(c, "_NET_CLIENT_LIST_STACKING"));
        const QList<quint32> special = {atom(c, "_NET_WM_WINDOW_TYPE_DOCK"), atom(c, "_NET_WM_WINDOW_TYPE_DESKTOP")};
        const xcb_atom_t stateName = atom(c, "WM_STATE");
        const xcb_atom_t typeName = atom(c, "_NET_WM_WINDOW_TYPE");
        for (auto it = stacking.crbegin(); it != stacking.crend() && target == XCB_NONE; ++it) {
            const QList<quint32> state = property32(c, *it, stateName);
            const QList<quint32> types = property32(c, *it, typeName);
            if (*it != id && exists(*it) && !state.isEmpty() && state.first() != iconicState
                && (types.isEmpty() || !special.contains(types.first())))
                target = *it;
        }
    }
    // A manager raises the window it activates. Where the window must stay in
    // front and cannot be restacked over it afterwards, the focus moves by itself.
    const bool activate = !staysInFront || supportedByWindowManager(c, "_NET_RESTACK_WINDOW");
    if (target != XCB_NONE && activate && supportedByWindowManager(c, "_NET_ACTIVE_WINDOW")) {
        // The user's own word (the show-or-hide key, Esc), so asked as a pager asks.
        tellWindowManager(c, target, "_NET_ACTIVE_WINDOW", {fromPager, XCB_CURRENT_TIME, id});
    } else {
        // Focus on the root: the window manager, or the pointer, decides.
        const xcb_window_t focusTo = target != XCB_NONE ? target : xcb_window_t(XCB_INPUT_FOCUS_POINTER_ROOT);
        xcb_set_input_focus(c, XCB_INPUT_FOCUS_POINTER_ROOT, focusTo, XCB_CURRENT_TIME);
    }
    xcb_flush(c);
    return target;
}

void FloatingWindow::orderAbove(QWindow *window, quintptr other)
{
    xcb_connection_t *c = x11Connection();
    if (!c || !window || !window->handle() || other == 0)
        return;
    // Without it (xfwm4) a raise would be taken for a wish to be activated:
    // giveKeyboardBack then moved the keyboard without the manager raising anything.
    if (!supportedByWindowManager(c, "_NET_RESTACK_WINDOW"))
        return;
    // Requests reach the manager in the order sent: this one comes after the activation it follows.
    tellWindowManager(c, xcb_window_t(window->winId()), "_NET_RESTACK_WINDOW",
                      {fromPager, quint32(other), XCB_STACK_MODE_ABOVE});
    xcb_flush(c);
}
