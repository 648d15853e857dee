#pragma once

#include <QByteArray>
#include <QList>
#include <QPoint>
#include <QRect>
#include <QTest>

#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>
#include <xcb/xinput.h>
#include <xcb/xtest.h>

#include "../support/WindowPlace.h"

#include <cstdlib>
#include <cstring>

// A connection of its own to the display, and the root window of its screen.
inline xcb_connection_t *connectToDisplay(xcb_window_t &root)
{
    int screen = 0;
    xcb_connection_t *connection = xcb_connect(nullptr, &screen);
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(connection));
    for (int i = 0; i < screen && it.rem; ++i)
        xcb_screen_next(&it);
    root = it.data->root;
    return connection;
}

// The first key code that gives the key symbol.
inline xcb_keycode_t keyCodeOf(xcb_connection_t *connection, xcb_keysym_t sym)
{
    xcb_key_symbols_t *symbols = xcb_key_symbols_alloc(connection);
    xcb_keycode_t *codes = xcb_key_symbols_get_keycode(symbols, sym);
    const xcb_keycode_t code = codes ? codes[0] : 0;
    std::free(codes);
    xcb_key_symbols_free(symbols);
    return code;
}

// Plays a user at the keyboard and mouse through XTest, so the server makes the same
// raw input events a real device would (a warped pointer would make none).
class XTestDriver
{
public:
    XTestDriver()
    {
        m_connection = connectToDisplay(m_root);
        m_symbols = xcb_key_symbols_alloc(m_connection);
    }
    ~XTestDriver()
    {
        xcb_key_symbols_free(m_symbols);
        xcb_disconnect(m_connection);
    }
    XTestDriver(const XTestDriver &) = delete;
    XTestDriver &operator=(const XTestDriver &) = delete;

    void move(QPoint to) { fake(XCB_MOTION_NOTIFY, 0, to); }
    void press(int button = 1) { fake(XCB_BUTTON_PRESS, quint8(button)); }
    void release(int button = 1) { fake(XCB_BUTTON_RELEASE, quint8(button)); }

    void click(QPoint at, int times = 1)
    {
        move(at);
        for (int i = 0; i < times; ++i) {
            press();
            release();
        }
    }

    void drag(QPoint from, QPoint to)
    {
        move(from);
        press();
        const int steps = 8;
        for (int i = 1; i <= steps; ++i) {
            move(from + (to - from) * i / steps);
            QTest::qWait(5);
        }
        release();
    }

    void keyDown(xcb_keysym_t sym) { fake(XCB_KEY_PRESS, keyCode(sym)); }
    void keyUp(xcb_keysym_t sym) { fake(XCB_KEY_RELEASE, keyCode(sym)); }
    void tap(xcb_keysym_t sym)
    {
        keyDown(sym);
        keyUp(sym);
    }

    // Taps a key on the core keyboard's other device, the one beside XTest's (Xvfb's own
    // keyboard), as a second keyboard in use would. The core keyboard switches to that
    // device, and back at the next XTest key; each switch sends every client XKB
    // NewKeyboardNotify. False when the server has no such device.
    bool tapOnOtherKeyboard(xcb_keysym_t sym)
    {
        const xcb_query_extension_reply_t *input = xcb_get_extension_data(m_connection, &xcb_input_id);
        const quint8 device = otherKeyboard();
        if (!input || !input->present || !device)
            return false;
        // XInput's DeviceKeyPress and DeviceKeyRelease: one and two past its first event.
        for (const int offset : {1, 2})
            xcb_test_fake_input(m_connection, quint8(input->first_event + offset), keyCode(sym), XCB_CURRENT_TIME,
                                XCB_NONE, 0, 0, device);
        std::free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
        return true;
    }

    // Gives the keyboard focus to a window, as a window manager would.
    void focus(xcb_window_t window)
    {
        xcb_set_input_focus(m_connection, XCB_INPUT_FOCUS_POINTER_ROOT, window, XCB_CURRENT_TIME);
        std::free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
    }

    // The desktop rectangle of the first client window whose _NET_WM_PID is `pid`.
    // The window manager's first client window of the process, or none.
    xcb_window_t clientWindowOf(qint64 pid)
    {
        const QByteArray list = property(m_root, atom("_NET_CLIENT_LIST"), XCB_ATOM_WINDOW);
        for (int i = 0; i + 4 <= list.size(); i += 4) {
            xcb_window_t window;
            std::memcpy(&window, list.constData() + i, 4);
            const QByteArray owner = property(window, atom("_NET_WM_PID"), XCB_ATOM_CARDINAL);
            quint32 value = 0;
            if (owner.size() >= 4)
                std::memcpy(&value, owner.constData(), 4);
            if (value == quint32(pid))
                return window;
        }
        return XCB_NONE;
    }

    QRect windowOf(qint64 pid)
    {
        const xcb_window_t window = clientWindowOf(pid);
        return window == XCB_NONE ? QRect() : windowPlace(m_connection, m_root, window);
    }

    // Asks the window manager to make the process's window active as a keyboard
    // switcher (Alt+Tab) or a pager does: no press anywhere, so the selection just made
    // stays just made. False when the process has no window.
    bool askToActivate(qint64 pid)
    {
        const xcb_window_t target = clientWindowOf(pid);
        if (target == XCB_NONE)
            return false;
        xcb_client_message_event_t message{};
        message.response_type = XCB_CLIENT_MESSAGE;
        message.format = 32;
        message.window = target;
        message.type = atom("_NET_ACTIVE_WINDOW");
        message.data.data32[0] = 2; // a pager
        message.data.data32[1] = XCB_CURRENT_TIME;
        xcb_send_event(m_connection, 0, m_root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char *>(&message));
        xcb_flush(m_connection);
        return true;
    }

    // Modifiers down, the key tapped, the modifiers up in reverse order.
    void chord(const QList<xcb_keysym_t> &modifiers, xcb_keysym_t key)
    {
        for (const xcb_keysym_t m : modifiers)
            keyDown(m);
        tap(key);
        for (auto it = modifiers.crbegin(); it != modifiers.crend(); ++it)
            keyUp(*it);
    }

    // The process id of the window the window manager calls active.
    qint64 activePid()
    {
        const QByteArray active = property(m_root, atom("_NET_ACTIVE_WINDOW"), XCB_ATOM_WINDOW);
        if (active.size() < 4)
            return 0;
        xcb_window_t window;
        std::memcpy(&window, active.constData(), 4);
        const QByteArray owner = property(window, atom("_NET_WM_PID"), XCB_ATOM_CARDINAL);
        quint32 value = 0;
        if (owner.size() >= 4)
            std::memcpy(&value, owner.constData(), 4);
        return value;
    }

private:
    void fake(quint8 type, quint8 detail, QPoint at = {})
    {
        xcb_test_fake_input(m_connection, type, detail, XCB_CURRENT_TIME, type == XCB_MOTION_NOTIFY ? m_root : XCB_NONE,
                            qint16(at.x()), qint16(at.y()), 0);
        std::free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
    }

    // The slave keyboard under the first master keyboard that is not its XTest device; 0 when none.
    quint8 otherKeyboard()
    {
        std::free(xcb_input_xi_query_version_reply(m_connection, xcb_input_xi_query_version(m_connection, 2, 2), nullptr));
        auto *reply = xcb_input_xi_query_device_reply(
            m_connection, xcb_input_xi_query_device(m_connection, XCB_INPUT_DEVICE_ALL), nullptr);
        if (!reply)
            return 0;
        quint16 master = 0;
        quint8 found = 0;
        for (int pass = 0; pass < 2 && !found; ++pass) {
            for (auto it = xcb_input_xi_query_device_infos_iterator(reply); it.rem; xcb_input_xi_device_info_next(&it)) {
                const QByteArray name(xcb_input_xi_device_info_name(it.data), xcb_input_xi_device_info_name_length(it.data));
                if (pass == 0 && !master && it.data->type == XCB_INPUT_DEVICE_TYPE_MASTER_KEYBOARD)
                    master = it.data->deviceid;
                if (pass == 1 && it.data->type == XCB_INPUT_DEVICE_TYPE_SLAVE_KEYBOARD && it.data->attachment == master
                    && !name.contains("XTEST")) {
                    found = quint8(it.data->deviceid);
                    break;
                }
            }
        }
        std::free(reply);
        return found;
    }

    xcb_keycode_t keyCode(xcb_keysym_t sym)
    {
        xcb_keycode_t *codes = xcb_key_symbols_get_keycode(m_symbols, sym);
        const xcb_keycode_t code = codes ? codes[0] : 0;
        std::free(codes);
        return code;
    }

    xcb_atom_t atom(const char *name)
    {
        auto *reply = xcb_intern_atom_reply(m_connection, xcb_intern_atom(m_connection, 0, quint16(strlen(name)), name), nullptr);
        const xcb_atom_t value = reply ? reply->atom : XCB_NONE;
        std::free(reply);
        return value;
    }

    QByteArray property(xcb_window_t window, xcb_atom_t name, xcb_atom_t type)
    {
        auto *reply = xcb_get_property_reply(m_connection, xcb_get_property(m_connection, 0, window, name, type, 0, 4096), nullptr);
        QByteArray value;
        if (reply && reply->type != XCB_NONE)
            value = QByteArray(static_cast<const char *>(xcb_get_property_value(reply)), xcb_get_property_value_length(reply));
        std::free(reply);
        return value;
    }

    xcb_connection_t *m_connection = nullptr;
    xcb_window_t m_root = XCB_NONE;
    xcb_key_symbols_t *m_symbols = nullptr;
};

// A key held down under a passive grab on the root window, as while the user holds a
// hot key: X tells the focused window it lost the focus until the key is released.
class HeldKey
{
public:
    HeldKey(XTestDriver &driver, xcb_keysym_t sym)
        : m_driver(driver)
        , m_sym(sym)
    {
        m_connection = connectToDisplay(m_root);
        m_code = keyCodeOf(m_connection, sym);
        std::free(xcb_request_check(m_connection, xcb_grab_key_checked(m_connection, 1, m_root, XCB_MOD_MASK_ANY, m_code,
                                                                        XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC)));
        m_driver.keyDown(sym);
    }
    ~HeldKey()
    {
        m_driver.keyUp(m_sym);
        xcb_ungrab_key(m_connection, m_code, m_root, XCB_MOD_MASK_ANY);
        xcb_disconnect(m_connection);
    }
    HeldKey(const HeldKey &) = delete;
    HeldKey &operator=(const HeldKey &) = delete;

    // The press reached the grab: the grab is active.
    bool grabbed()
    {
        while (auto *event = xcb_poll_for_event(m_connection)) {
            if ((event->response_type & 0x7f) == XCB_KEY_PRESS)
                m_pressed = true;
            std::free(event);
        }
        return m_pressed;
    }

private:
    XTestDriver &m_driver;
    xcb_keysym_t m_sym;
    xcb_connection_t *m_connection = nullptr;
    xcb_window_t m_root = XCB_NONE;
    xcb_keycode_t m_code = 0;
    bool m_pressed = false;
};
