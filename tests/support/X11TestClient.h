#pragma once

// A second X client for tests against a real X server: it types and moves the
// pointer with XTest (what a user's devices would send), grabs keys of its
// own, changes the keyboard mapping, and reads the input focus.
#include <QByteArray>
#include <QHash>
#include <QList>
#include <QPair>
#include <QRect>
#include <QtGlobal>

#include <X11/keysym.h>
#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>
#include <xcb/shape.h>
#include <xcb/xtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

class X11TestClient
{
public:
    X11TestClient()
    {
        m_connection = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(m_connection))
            return;
        m_root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
        m_symbols = xcb_key_symbols_alloc(m_connection);
    }
    ~X11TestClient()
    {
        if (m_symbols)
            xcb_key_symbols_free(m_symbols);
        // Whatever selection this client owned goes with the connection.
        xcb_disconnect(m_connection);
    }
    bool ok() const { return m_symbols != nullptr; }

    xcb_keycode_t keycode(xcb_keysym_t sym) const
    {
        xcb_keycode_t *codes = xcb_key_symbols_get_keycode(m_symbols, sym);
        const xcb_keycode_t code = codes ? codes[0] : 0;
        std::free(codes);
        return code;
    }
    void refreshSymbols()
    {
        xcb_key_symbols_free(m_symbols);
        m_symbols = xcb_key_symbols_alloc(m_connection);
    }

    void keyCode(xcb_keycode_t code, bool down)
    {
        xcb_test_fake_input(m_connection, down ? XCB_KEY_PRESS : XCB_KEY_RELEASE, code, XCB_CURRENT_TIME, XCB_NONE,
                            0, 0, 0);
        sync();
    }
    void key(xcb_keysym_t sym, bool down) { keyCode(keycode(sym), down); }

    // Presses the modifiers, taps the key, and lets everything go in reverse order.
    void type(const QList<xcb_keysym_t> &modifiers, xcb_keysym_t sym, xcb_keycode_t code = 0)
    {
        for (const xcb_keysym_t m : modifiers)
            key(m, true);
        keyCode(code ? code : keycode(sym), true);
        keyCode(code ? code : keycode(sym), false);
        for (auto it = modifiers.crbegin(); it != modifiers.crend(); ++it)
            key(*it, false);
    }

    quint16 state() const
    {
        xcb_query_pointer_reply_t *reply =
            xcb_query_pointer_reply(m_connection, xcb_query_pointer(m_connection, m_root), nullptr);
        const quint16 mask = reply ? reply->mask : 0;
        std::free(reply);
        return mask;
    }

    // Switches CapsLock and NumLock to the wanted state by pressing their keys.
    void setLocks(bool caps, bool num, quint16 numLockMask)
    {
        if (bool(state() & XCB_MOD_MASK_LOCK) != caps)
            type({}, XK_Caps_Lock);
        if (bool(state() & numLockMask) != num)
            type({}, XK_Num_Lock);
    }

    int grab(quint16 modifiers, xcb_keysym_t sym)
    {
        xcb_generic_error_t *error = xcb_request_check(
            m_connection, xcb_grab_key_checked(m_connection, 0, m_root, modifiers, keycode(sym), XCB_GRAB_MODE_ASYNC,
                                               XCB_GRAB_MODE_ASYNC));
        const int status = error ? error->error_code : 0;
        std::free(error);
        return status;
    }
    void ungrab(quint16 modifiers, xcb_keysym_t sym)
    {
        xcb_ungrab_key(m_connection, keycode(sym), m_root, modifiers);
        sync();
    }

    // Maps the key symbol onto another key code; returns the old code and the new one.
    QPair<xcb_keycode_t, xcb_keycode_t> moveKey(xcb_keysym_t sym)
    {
        const xcb_setup_t *setup = xcb_get_setup(m_connection);
        const int first = setup->min_keycode;
        const int count = setup->max_keycode - setup->min_keycode + 1;
        xcb_get_keyboard_mapping_reply_t *map = xcb_get_keyboard_mapping_reply(
            m_connection, xcb_get_keyboard_mapping(m_connection, setup->min_keycode, quint8(count)), nullptr);
        const int per = map->keysyms_per_keycode;
        const xcb_keysym_t *syms = xcb_get_keyboard_mapping_keysyms(map);
        xcb_keycode_t from = 0;
        xcb_keycode_t to = 0;
        for (int i = count - 1; i >= 0; --i) {
            bool empty = true;
            for (int j = 0; j < per; ++j) {
                empty = empty && syms[i * per + j] == 0;
                if (syms[i * per + j] == sym && !from)
                    from = xcb_keycode_t(first + i);
            }
            if (empty && !to)
                to = xcb_keycode_t(first + i);
        }
        QList<xcb_keysym_t> row(per, 0);
        row[0] = sym;
        xcb_change_keyboard_mapping(m_connection, 1, to, quint8(per), row.constData());
        QList<xcb_keysym_t> none(per, 0);
        xcb_change_keyboard_mapping(m_connection, 1, from, quint8(per), none.constData());
        m_saved = QList<xcb_keysym_t>(syms + (from - first) * per, syms + (from - first + 1) * per);
        m_savedPer = per;
        std::free(map);
        sync();
        return {from, to};
    }
    void restoreKey(QPair<xcb_keycode_t, xcb_keycode_t> moved)
    {
        xcb_change_keyboard_mapping(m_connection, 1, moved.first, quint8(m_savedPer), m_saved.constData());
        QList<xcb_keysym_t> none(m_savedPer, 0);
        xcb_change_keyboard_mapping(m_connection, 1, moved.second, quint8(m_savedPer), none.constData());
        sync();
    }

    // Moves the pointer to a point of the root window, as a mouse would.
    void moveTo(int x, int y)
    {
        xcb_test_fake_input(m_connection, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, m_root, qint16(x), qint16(y), 0);
        sync();
    }
    void click(int x, int y, quint8 button = 1)
    {
        moveTo(x, y);
        xcb_test_fake_input(m_connection, XCB_BUTTON_PRESS, button, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        sync();
        xcb_test_fake_input(m_connection, XCB_BUTTON_RELEASE, button, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        sync();
    }

    // The window that has the keyboard focus.
    xcb_window_t inputFocus() const
    {
        xcb_get_input_focus_reply_t *reply =
            xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr);
        const xcb_window_t focus = reply ? reply->focus : XCB_NONE;
        std::free(reply);
        return focus;
    }
    // The window manager's active window (_NET_ACTIVE_WINDOW), XCB_NONE when none.
    xcb_window_t activeWindow() const { return property32(m_root, "_NET_ACTIVE_WINDOW", XCB_ATOM_WINDOW); }

    // A 32-bit property of a window (a window id or a number); 0 when it is not set.
    quint32 property32(xcb_window_t window, const char *name, xcb_atom_t type) const
    {
        xcb_intern_atom_reply_t *atom = xcb_intern_atom_reply(
            m_connection, xcb_intern_atom(m_connection, 1, quint16(qstrlen(name)), name), nullptr);
        if (!atom)
            return 0;
        xcb_get_property_reply_t *reply = xcb_get_property_reply(
            m_connection, xcb_get_property(m_connection, 0, window, atom->atom, type, 0, 1), nullptr);
        std::free(atom);
        quint32 value = 0;
        if (reply && xcb_get_property_value_length(reply) == 4)
            value = *static_cast<const quint32 *>(xcb_get_property_value(reply));
        std::free(reply);
        return value;
    }
    // The WM_CLASS property: instance and class name, each ending in a zero byte.
    QByteArray windowClass(xcb_window_t window) const
    {
        xcb_get_property_reply_t *reply = xcb_get_property_reply(
            m_connection, xcb_get_property(m_connection, 0, window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 0, 256),
            nullptr);
        QByteArray value;
        if (reply)
            value = QByteArray(static_cast<const char *>(xcb_get_property_value(reply)),
                               xcb_get_property_value_length(reply));
        std::free(reply);
        return value;
    }
    bool exists(xcb_window_t window) const
    {
        xcb_get_window_attributes_reply_t *reply = xcb_get_window_attributes_reply(
            m_connection, xcb_get_window_attributes(m_connection, window), nullptr);
        const bool found = reply != nullptr;
        std::free(reply);
        return found;
    }
    // Whether window is the given top-level window or lies inside it.
    bool isWithin(xcb_window_t window, xcb_window_t topLevel) const
    {
        while (window != XCB_NONE && window != m_root) {
            if (window == topLevel)
                return true;
            xcb_query_tree_reply_t *tree =
                xcb_query_tree_reply(m_connection, xcb_query_tree(m_connection, window), nullptr);
            window = tree ? tree->parent : XCB_NONE;
            std::free(tree);
        }
        return false;
    }

    // The window's input shape as the server holds it, in the window's own
    // coordinates: where it takes the pointer. A window that never set one gives
    // its whole rectangle. (Needs xcb-shape linked.)
    QList<QRect> inputShape(xcb_window_t window) const { return shape(window, XCB_SHAPE_SK_INPUT); }
    QList<QRect> shape(xcb_window_t window, xcb_shape_sk_t kind) const
    {
        QList<QRect> rects;
        xcb_shape_get_rectangles_reply_t *reply = xcb_shape_get_rectangles_reply(
            m_connection, xcb_shape_get_rectangles(m_connection, window, kind), nullptr);
        if (reply) {
            const xcb_rectangle_t *r = xcb_shape_get_rectangles_rectangles(reply);
            for (int i = 0; i < xcb_shape_get_rectangles_rectangles_length(reply); ++i)
                rects.append(QRect(r[i].x, r[i].y, r[i].width, r[i].height));
        }
        std::free(reply);
        return rects;
    }
    // Takes the selection `name` (a compositing manager's, say) with a window of
    // this client's: it keeps it until it disconnects. Whether it got it.
    bool ownSelection(const QByteArray &name)
    {
        const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data;
        const xcb_window_t owner = xcb_generate_id(m_connection);
        xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, owner, m_root, -1, -1, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_ONLY, screen->root_visual, 0, nullptr);
        xcb_intern_atom_reply_t *atom = xcb_intern_atom_reply(
            m_connection, xcb_intern_atom(m_connection, 0, quint16(name.size()), name.constData()), nullptr);
        if (!atom)
            return false;
        xcb_set_selection_owner(m_connection, owner, atom->atom, XCB_CURRENT_TIME);
        xcb_get_selection_owner_reply_t *reply =
            xcb_get_selection_owner_reply(m_connection, xcb_get_selection_owner(m_connection, atom->atom), nullptr);
        const bool owns = reply && reply->owner == owner;
        std::free(reply);
        std::free(atom);
        return owns;
    }
    // Gives the selection up, whoever holds it: its owner becomes none.
    void releaseSelection(const QByteArray &name)
    {
        xcb_intern_atom_reply_t *atom = xcb_intern_atom_reply(
            m_connection, xcb_intern_atom(m_connection, 0, quint16(name.size()), name.constData()), nullptr);
        if (atom)
            xcb_set_selection_owner(m_connection, XCB_NONE, atom->atom, XCB_CURRENT_TIME);
        std::free(atom);
        sync();
    }

    // The window's bounding shape as the server holds it, in the window's own
    // coordinates: where it shows. A window that never set one gives its whole rectangle.
    QList<QRect> boundingShape(xcb_window_t window) const { return shape(window, XCB_SHAPE_SK_BOUNDING); }

    // The windows a window manager put around the window (its frames), from the
    // window's parent up to the child of the root; none when it is the root's child.
    QList<xcb_window_t> frames(xcb_window_t window) const
    {
        QList<xcb_window_t> found;
        for (;;) {
            xcb_query_tree_reply_t *tree =
                xcb_query_tree_reply(m_connection, xcb_query_tree(m_connection, window), nullptr);
            const xcb_window_t parent = tree ? tree->parent : XCB_NONE;
            std::free(tree);
            if (parent == XCB_NONE || parent == m_root)
                return found;
            found.append(parent);
            window = parent;
        }
    }
    // Where the window's origin lies in another window's coordinates.
    QPoint offsetIn(xcb_window_t window, xcb_window_t other) const
    {
        xcb_translate_coordinates_reply_t *where = xcb_translate_coordinates_reply(
            m_connection, xcb_translate_coordinates(m_connection, window, other, 0, 0), nullptr);
        const QPoint offset = where ? QPoint(where->dst_x, where->dst_y) : QPoint();
        std::free(where);
        return offset;
    }

    // A plain white window at a fixed place that no window manager moves, shown
    // at once. It stays until the connection goes.
    xcb_window_t whiteWindow(const QRect &rect)
    {
        const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data;
        const xcb_window_t window = xcb_generate_id(m_connection);
        const quint32 values[] = {screen->white_pixel, 1};
        xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, window, m_root, qint16(rect.x()), qint16(rect.y()),
                          quint16(rect.width()), quint16(rect.height()), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                          screen->root_visual, XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT, values);
        xcb_map_window(m_connection, window);
        sync();
        return window;
    }
    // Puts a window under every other window.
    void lower(xcb_window_t window)
    {
        const quint32 below = XCB_STACK_MODE_BELOW;
        xcb_configure_window(m_connection, window, XCB_CONFIG_WINDOW_STACK_MODE, &below);
        sync();
    }
    // The colour shown at a point of the screen, as 0xRRGGBB.
    quint32 pixel(int x, int y) const
    {
        xcb_get_image_reply_t *image = xcb_get_image_reply(
            m_connection,
            xcb_get_image(m_connection, XCB_IMAGE_FORMAT_Z_PIXMAP, m_root, qint16(x), qint16(y), 1, 1, ~0u),
            nullptr);
        quint32 value = 0;
        if (image && xcb_get_image_data_length(image) >= 4)
            value = *reinterpret_cast<const quint32 *>(xcb_get_image_data(image)) & 0xFFFFFF;
        std::free(image);
        return value;
    }

    void sync()
    {
        std::free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
    }

    xcb_atom_t atomNamed(const char *name) const
    {
        xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(
            m_connection, xcb_intern_atom(m_connection, 0, quint16(qstrlen(name)), name), nullptr);
        const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(reply);
        return atom;
    }
    // A property of 32-bit items (atoms, windows, numbers) of any type; empty when not set.
    QList<quint32> property32List(xcb_window_t window, const char *name) const
    {
        xcb_get_property_reply_t *reply = xcb_get_property_reply(
            m_connection, xcb_get_property(m_connection, 0, window, atomNamed(name), XCB_ATOM_ANY, 0, 4096), nullptr);
        QList<quint32> values;
        if (reply && reply->format == 32) {
            const auto *data = static_cast<const quint32 *>(xcb_get_property_value(reply));
            values = QList<quint32>(data, data + xcb_get_property_value_length(reply) / 4);
        }
        std::free(reply);
        return values;
    }
    // The ICCCM state the window manager gave a client window: 1 normal, 3 iconic
    // (minimized), 0 withdrawn or not managed.
    quint32 wmState(xcb_window_t window) const
    {
        const QList<quint32> state = property32List(window, "WM_STATE");
        return state.isEmpty() ? 0 : state.first();
    }
    // Whether _NET_WM_STATE holds the state, such as "_NET_WM_STATE_HIDDEN".
    bool hasNetState(xcb_window_t window, const char *state) const
    {
        return property32List(window, "_NET_WM_STATE").contains(atomNamed(state));
    }
    // The managed windows from the bottom of the stack to its top, as the window manager says.
    QList<quint32> stacking() const { return property32List(m_root, "_NET_CLIENT_LIST_STACKING"); }
    // Whether the window manager stacks `upper` above `lower` (both listed).
    bool stackedAbove(xcb_window_t upper, xcb_window_t lower) const
    {
        const QList<quint32> order = stacking();
        return order.contains(upper) && order.contains(lower) && order.indexOf(upper) > order.indexOf(lower);
    }

    // A top-level window of this client that the window manager manages, as an
    // application's would be: it takes the keyboard and counts the keys it gets.
    xcb_window_t createApplicationWindow(const QRect &rect)
    {
        const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data;
        const xcb_window_t window = xcb_generate_id(m_connection);
        const quint32 values[] = {screen->white_pixel,
                                  XCB_EVENT_MASK_KEY_PRESS | XCB_EVENT_MASK_FOCUS_CHANGE | XCB_EVENT_MASK_EXPOSURE};
        xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, window, m_root, qint16(rect.x()), qint16(rect.y()),
                          quint16(rect.width()), quint16(rect.height()), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                          screen->root_visual, XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK, values);
        const char name[] = "Another application";
        xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8,
                            sizeof name - 1, name);
        const char windowClass[] = "other\0OtherApplication";
        xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8,
                            sizeof windowClass, windowClass);
        // WM_HINTS: the input hint set and true.
        const quint32 hints[9] = {1, 1, 0, 0, 0, 0, 0, 0, 0};
        xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_HINTS, XCB_ATOM_WM_HINTS, 32, 9,
                            hints);
        // Placed where asked (WM_NORMAL_HINTS with a user position and size).
        quint32 sizeHints[18] = {};
        sizeHints[0] = 1 | 2;
        sizeHints[1] = quint32(rect.x());
        sizeHints[2] = quint32(rect.y());
        sizeHints[3] = quint32(rect.width());
        sizeHints[4] = quint32(rect.height());
        xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_NORMAL_HINTS,
                            XCB_ATOM_WM_SIZE_HINTS, 32, 18, sizeHints);
        xcb_map_window(m_connection, window);
        sync();
        return window;
    }
    void destroyWindow(xcb_window_t window)
    {
        xcb_destroy_window(m_connection, window);
        sync();
    }
    // Tells a client where its window stands, as a window manager does with a
    // synthetic ConfigureNotify (in root coordinates), whatever the server holds.
    void reportPlace(xcb_window_t window, const QRect &place)
    {
        xcb_configure_notify_event_t event = {};
        event.response_type = XCB_CONFIGURE_NOTIFY;
        event.event = window;
        event.window = window;
        event.x = qint16(place.x());
        event.y = qint16(place.y());
        event.width = quint16(place.width());
        event.height = quint16(place.height());
        // The server copies 32 bytes, more than the event's own size.
        char bytes[32] = {};
        std::memcpy(bytes, &event, sizeof event);
        xcb_send_event(m_connection, 0, window, XCB_EVENT_MASK_STRUCTURE_NOTIFY, bytes);
        sync();
    }
    // Asks the window manager to activate the window, as a task bar does when the user picks it.
    void activate(xcb_window_t window)
    {
        xcb_client_message_event_t event = {};
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 32;
        event.window = window;
        event.type = atomNamed("_NET_ACTIVE_WINDOW");
        event.data.data32[0] = 2;
        event.data.data32[1] = XCB_CURRENT_TIME;
        xcb_send_event(m_connection, 0, m_root,
                       XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char *>(&event));
        sync();
    }
    // The key presses that reached a window of this client so far.
    int keyPresses(xcb_window_t window)
    {
        sync();
        while (xcb_generic_event_t *event = xcb_poll_for_event(m_connection)) {
            if ((event->response_type & 0x7f) == XCB_KEY_PRESS)
                ++m_keyPresses[reinterpret_cast<xcb_key_press_event_t *>(event)->event];
            std::free(event);
        }
        return m_keyPresses.value(window);
    }

private:
    QHash<xcb_window_t, int> m_keyPresses;
    xcb_connection_t *m_connection = nullptr;
    xcb_window_t m_root = 0;
    xcb_key_symbols_t *m_symbols = nullptr;
    QList<xcb_keysym_t> m_saved;
    int m_savedPer = 0;
};

// The modifier NumLock is on, as the server's modifier map says.
inline quint16 numLockMask()
{
    xcb_connection_t *c = xcb_connect(nullptr, nullptr);
    xcb_key_symbols_t *symbols = xcb_key_symbols_alloc(c);
    xcb_keycode_t *numLock = xcb_key_symbols_get_keycode(symbols, XK_Num_Lock);
    xcb_get_modifier_mapping_reply_t *map =
        xcb_get_modifier_mapping_reply(c, xcb_get_modifier_mapping(c), nullptr);
    quint16 mask = 0;
    const xcb_keycode_t *codes = xcb_get_modifier_mapping_keycodes(map);
    for (int m = 0; m < 8; ++m)
        for (int i = 0; i < map->keycodes_per_modifier; ++i)
            if (numLock && codes[m * map->keycodes_per_modifier + i] == numLock[0])
                mask = quint16(1u << m);
    std::free(map);
    std::free(numLock);
    xcb_key_symbols_free(symbols);
    xcb_disconnect(c);
    return mask;
}

#include <QElapsedTimer>
#include <QProcess>
#include <QThread>

// Another application with the keyboard: an xterm that the window manager
// activates. Stopped when the object goes.
class ForeignApplication
{
public:
    ForeignApplication()
    {
        m_process.start(QStringLiteral("xterm"), {QStringLiteral("-geometry"), QStringLiteral("60x8+40+700"),
                                                  QStringLiteral("-e"), QStringLiteral("sleep"),
                                                  QStringLiteral("600")});
    }
    ~ForeignApplication()
    {
        m_process.kill();
        m_process.waitForFinished(3000);
        // The window manager moves the focus elsewhere once the window is gone:
        // the next test must not start before.
        QElapsedTimer timer;
        timer.start();
        while (m_client && m_window != XCB_NONE && timer.elapsed() < 3000 && m_client->exists(m_window))
            QThread::msleep(20);
    }

    // Waits until the window manager has made the xterm's window active; that
    // window, or XCB_NONE.
    xcb_window_t waitUntilActive(X11TestClient &client, int timeoutMs = 15000)
    {
        QElapsedTimer timer;
        timer.start();
        bool asked = false;
        while (timer.elapsed() < timeoutMs) {
            if (const xcb_window_t active = client.activeWindow();
                active != XCB_NONE && client.windowClass(active).contains("XTerm")) {
                m_client = &client;
                m_window = active;
                return active;
            }
            // A busy machine can make a window manager with focus-stealing prevention
            // (kwin) leave a new window unfocused: the user would pick it in the task bar.
            if (!asked && timer.elapsed() > std::min(timeoutMs / 2, 3000)) {
                for (const quint32 window : client.stacking()) {
                    if (client.windowClass(window).contains("XTerm")) {
                        client.activate(window);
                        asked = true;
                    }
                }
            }
            QThread::msleep(20);
        }
        return XCB_NONE;
    }

private:
    QProcess m_process;
    const X11TestClient *m_client = nullptr;
    xcb_window_t m_window = XCB_NONE;
};
