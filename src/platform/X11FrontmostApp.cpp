#include "platform/X11FrontmostApp.h"

#include "platform/X11WindowNames.h"

#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

template<typename Reply>
std::unique_ptr<Reply, decltype(&std::free)> owned(Reply *reply)
{
    return {reply, &std::free};
}

} // namespace

X11FrontmostApp::X11FrontmostApp(X11Connection &x11, AppIdentity &identity)
    : m_x11(x11)
    , m_identity(identity)
{
}

QByteArray X11FrontmostApp::property(xcb_window_t window, xcb_atom_t property, xcb_atom_t type)
{
    if (window == XCB_NONE || property == XCB_NONE)
        return {};
    xcb_connection_t *c = m_x11.connection();
    return X11WindowNames::answer(c, X11WindowNames::ask(c, window, property, type));
}

xcb_window_t X11FrontmostApp::activeWindow()
{
    const QByteArray active = property(m_x11.root(), m_x11.atom("_NET_ACTIVE_WINDOW"), XCB_ATOM_WINDOW);
    if (active.size() >= 4) {
        xcb_window_t window = XCB_NONE;
        std::memcpy(&window, active.constData(), sizeof window);
        if (window != XCB_NONE)
            return window;
    }
    // No window manager that says so: the focused window, or the nearest ancestor
    // that names its application.
    xcb_connection_t *c = m_x11.connection();
    auto focus = owned(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    xcb_window_t window = focus ? focus->focus : XCB_NONE;
    for (int depth = 0; depth < 8 && window != XCB_NONE && window != XCB_INPUT_FOCUS_POINTER_ROOT && window != m_x11.root(); ++depth) {
        if (!property(window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING).isEmpty())
            return window;
        auto tree = owned(xcb_query_tree_reply(c, xcb_query_tree(c, window), nullptr));
        window = tree ? tree->parent : XCB_NONE;
    }
    return XCB_NONE;
}

std::optional<FrontmostApp::Info> X11FrontmostApp::current()
{
    const xcb_window_t window = activeWindow();
    if (window == XCB_NONE)
        return std::nullopt;

    const X11WindowNames::Read read = X11WindowNames(m_x11, window).collect();
    Info info;
    info.pid = read.pid;
    const AppIdentity::WindowNames &names = read.names;
    const AppIdentity::Identity identity = m_identity.identify(names);
    info.appId = identity.appId;
    info.name = identity.name;
    info.windowClass = names.wmClass;
    info.isTerminal = identity.isTerminal;
    if (info.pid == 0 && info.appId.isEmpty())
        return std::nullopt;
    return info;
}
