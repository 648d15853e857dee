#pragma once

#include <QByteArray>
#include <QList>
#include <QRect>

#include <xcb/xcb.h>

#include "../support/WindowPlace.h"

#include <cstdlib>
#include <cstring>
#include <functional>

// Looks at the windows of the desktop from outside, as the user sees them: every
// mapped window of a process wherever it sits in the tree (managed, override-redirect,
// or embedded in the tray), with its place on the desktop.
class DesktopProbe : public DisplayConnection
{
public:
    struct Window
    {
        xcb_window_t id = XCB_NONE;
        QRect rect; // on the desktop
        bool topLevel = false; // a child of the root window or of a window manager frame
    };

    bool ok() const { return root() != XCB_NONE; }

    // The viewable windows whose _NET_WM_PID is `pid`, in stacking order (lowest first).
    QList<Window> windowsOf(qint64 pid)
    {
        QList<Window> found;
        const xcb_atom_t pidAtom = atom("_NET_WM_PID");
        walk(root(), 0, [&](xcb_window_t window, int depth) {
            if (property32(window, pidAtom, XCB_ATOM_CARDINAL) != quint32(pid) || !viewable(window))
                return;
            found.append({window, rectOf(window), depth <= 2});
        });
        return found;
    }

    // The process of the window that has the keyboard focus (the focus may sit on a
    // child of the client window or on the client itself).
    qint64 focusedPid()
    {
        auto *reply = xcb_get_input_focus_reply(connection(), xcb_get_input_focus(connection()), nullptr);
        xcb_window_t window = reply ? reply->focus : XCB_NONE;
        std::free(reply);
        const xcb_atom_t pidAtom = atom("_NET_WM_PID");
        while (window != XCB_NONE && window != root() && window != XCB_INPUT_FOCUS_POINTER_ROOT) {
            if (const quint32 pid = property32(window, pidAtom, XCB_ATOM_CARDINAL))
                return pid;
            auto *tree = xcb_query_tree_reply(connection(), xcb_query_tree(connection(), window), nullptr);
            window = tree ? tree->parent : XCB_NONE;
            std::free(tree);
        }
        return 0;
    }

    // The process of the window the window manager calls active.
    qint64 activePid()
    {
        const xcb_window_t active = property32(root(), atom("_NET_ACTIVE_WINDOW"), XCB_ATOM_WINDOW);
        return active ? property32(active, atom("_NET_WM_PID"), XCB_ATOM_CARDINAL) : 0;
    }

    // A window's place on the desktop; empty once it is gone.
    QRect rectOf(xcb_window_t window) { return place(window); }

private:
    void walk(xcb_window_t window, int depth, const std::function<void(xcb_window_t, int)> &visit)
    {
        auto *tree = xcb_query_tree_reply(connection(), xcb_query_tree(connection(), window), nullptr);
        if (!tree)
            return;
        const xcb_window_t *children = xcb_query_tree_children(tree);
        const int count = xcb_query_tree_children_length(tree);
        QList<xcb_window_t> list(children, children + count);
        std::free(tree);
        for (const xcb_window_t child : list) {
            visit(child, depth + 1);
            walk(child, depth + 1, visit);
        }
    }

    bool viewable(xcb_window_t window)
    {
        auto *reply = xcb_get_window_attributes_reply(connection(), xcb_get_window_attributes(connection(), window), nullptr);
        const bool result = reply && reply->map_state == XCB_MAP_STATE_VIEWABLE;
        std::free(reply);
        return result;
    }

    xcb_atom_t atom(const char *name)
    {
        auto *reply = xcb_intern_atom_reply(connection(), xcb_intern_atom(connection(), 0, quint16(std::strlen(name)), name), nullptr);
        const xcb_atom_t value = reply ? reply->atom : XCB_NONE;
        std::free(reply);
        return value;
    }

    quint32 property32(xcb_window_t window, xcb_atom_t name, xcb_atom_t type)
    {
        auto *reply = xcb_get_property_reply(connection(), xcb_get_property(connection(), 0, window, name, type, 0, 1), nullptr);
        quint32 value = 0;
        if (reply && xcb_get_property_value_length(reply) == 4)
            std::memcpy(&value, xcb_get_property_value(reply), 4);
        std::free(reply);
        return value;
    }
};
