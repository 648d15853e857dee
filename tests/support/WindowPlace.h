#pragma once

#include <QRect>

#include <xcb/xcb.h>

#include <cstdlib>

// A window's place on the desktop: its size, at its origin in the root window's
// coordinates. Empty once the window is gone.
inline QRect windowPlace(xcb_connection_t *connection, xcb_window_t root, xcb_window_t window)
{
    auto *geometry = xcb_get_geometry_reply(connection, xcb_get_geometry(connection, window), nullptr);
    auto *where =
        xcb_translate_coordinates_reply(connection, xcb_translate_coordinates(connection, window, root, 0, 0), nullptr);
    QRect rect;
    if (geometry && where)
        rect = QRect(where->dst_x, where->dst_y, geometry->width, geometry->height);
    std::free(geometry);
    std::free(where);
    return rect;
}

// A connection of the test's own to the display, for seeing windows where the
// display has them rather than where Qt believes they are.
class DisplayConnection
{
public:
    DisplayConnection()
        : m_connection(xcb_connect(nullptr, nullptr))
    {
        if (!xcb_connection_has_error(m_connection))
            m_root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
    }
    ~DisplayConnection() { xcb_disconnect(m_connection); }
    DisplayConnection(const DisplayConnection &) = delete;
    DisplayConnection &operator=(const DisplayConnection &) = delete;

    xcb_connection_t *connection() const { return m_connection; }
    xcb_window_t root() const { return m_root; }
    QRect place(xcb_window_t window) const { return windowPlace(m_connection, m_root, window); }

    // Whether a click where the pointer is now would land in `window` (or a window
    // inside it): the server's answer, which honours input shapes.
    bool pointerIsOver(xcb_window_t window) const
    {
        xcb_window_t under = m_root;
        for (;;) {
            if (under == window)
                return true;
            auto *reply = xcb_query_pointer_reply(m_connection, xcb_query_pointer(m_connection, under), nullptr);
            const xcb_window_t child = reply ? reply->child : XCB_NONE;
            std::free(reply);
            if (child == XCB_NONE)
                return false;
            under = child;
        }
    }

private:
    xcb_connection_t *m_connection;
    xcb_window_t m_root = XCB_NONE;
};
