#pragma once

#include <QByteArray>
#include <QPoint>
#include <QRect>
#include <QTest>

#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>
#include <xcb/xtest.h>

#include "../support/WindowPlace.h"

#include <cstdlib>
#include <cstring>

// Plays a user at the keyboard and mouse through XTest, so the server makes the same
// raw input events a real device would (a warped pointer would make none).
class XTestDriver
{
public:
    XTestDriver()
    {
        int screen = 0;
        m_connection = xcb_connect(nullptr, &screen);
        xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(m_connection));
        for (int i = 0; i < screen && it.rem; ++i)
            xcb_screen_next(&it);
        m_root = it.data->root;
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

    // The desktop rectangle of the first client window whose _NET_WM_PID is `pid`.
    QRect windowOf(qint64 pid)
    {
        const QByteArray list = property(m_root, atom("_NET_CLIENT_LIST"), XCB_ATOM_WINDOW);
        for (int i = 0; i + 4 <= list.size(); i += 4) {
            xcb_window_t window;
            std::memcpy(&window, list.constData() + i, 4);
            const QByteArray owner = property(window, atom("_NET_WM_PID"), XCB_ATOM_CARDINAL);
            quint32 value = 0;
            if (owner.size() >= 4)
                std::memcpy(&value, owner.constData(), 4);
            if (value != quint32(pid))
                continue;
            return windowPlace(m_connection, m_root, window);
        }
        return {};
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

    xcb_connection_t *m_connection;
    xcb_window_t m_root;
    xcb_key_symbols_t *m_symbols;
};
