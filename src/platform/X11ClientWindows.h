#pragma once

#include <QPoint>

#include <memory>
#include <optional>

#include <xcb/xcb.h>

class X11Atoms;

// The applications' windows as the X server places them, over a connection of its
// own opened on first use: for the accessibility backend, on the reader's thread,
// where a toolkit measures its elements from its window's corner and only the window
// system knows where that corner is. Use from one thread.
class X11ClientWindows
{
public:
    X11ClientWindows();
    ~X11ClientWindows();
    X11ClientWindows(const X11ClientWindows &) = delete;
    X11ClientWindows &operator=(const X11ClientWindows &) = delete;

    // The desktop position (device pixels) of the top-left corner of the uppermost
    // window of process `pid` that holds `point`; none when no window of that process
    // is there, or without an X display.
    std::optional<QPoint> originAt(QPoint point, qint64 pid);

private:
    bool connected();

    bool m_tried = false;
    xcb_connection_t *m_connection = nullptr;
    xcb_window_t m_root = XCB_NONE;
    std::unique_ptr<X11Atoms> m_atoms;
};
