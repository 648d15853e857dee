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
