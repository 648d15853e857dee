#pragma once

#include "platform/AppIdentity.h"
#include "platform/FrontmostApp.h"
#include "platform/X11Connection.h"

// The application of the active window: _NET_ACTIVE_WINDOW (or, without a window
// manager that sets it, the window with the input focus), its _NET_WM_PID, and its
// desktop-file id from the window's names.
class X11FrontmostApp final : public FrontmostApp
{
public:
    X11FrontmostApp(X11Connection &x11, AppIdentity &identity);

    std::optional<Info> current() override;

private:
    xcb_window_t activeWindow();
    QByteArray property(xcb_window_t window, xcb_atom_t property, xcb_atom_t type);

    X11Connection &m_x11;
    AppIdentity &m_identity;
};
