#pragma once

#include "platform/AppIdentity.h"
#include "platform/X11Connection.h"

#include <QByteArray>

// What a window says about the application that owns it: its names for AppIdentity
// and its process (_NET_WM_PID). The requests go out when it is made and the answers
// are read by collect(), so asking about many windows costs one round trip, not one
// per window and property.
class X11WindowNames
{
public:
    struct Read
    {
        AppIdentity::WindowNames names;
        // 0 when the window does not say.
        qint64 pid = 0;
    };

    X11WindowNames(X11Connection &x11, xcb_window_t window);
    // Answers never collected are let go.
    ~X11WindowNames();
    X11WindowNames(const X11WindowNames &) = delete;
    X11WindowNames &operator=(const X11WindowNames &) = delete;

    // Waits for the answers; once only (later calls give an empty read).
    Read collect();

    // Asks for a property of at most 64 KiB (names, ids and lists are far shorter).
    static xcb_get_property_cookie_t ask(xcb_connection_t *connection, xcb_window_t window, xcb_atom_t property,
                                         xcb_atom_t type);
    // The answer's bytes; empty when the property is absent or of another type.
    static QByteArray answer(xcb_connection_t *connection, xcb_get_property_cookie_t cookie);

private:
    xcb_connection_t *m_connection;
    xcb_get_property_cookie_t m_pid;
    xcb_get_property_cookie_t m_gtk;
    xcb_get_property_cookie_t m_kde;
    xcb_get_property_cookie_t m_class;
    bool m_collected = false;
};
