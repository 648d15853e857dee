#include "platform/X11FrontmostApp.h"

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
    // Names and ids are short; 64 KiB is far more than any of them needs.
    auto reply = owned(xcb_get_property_reply(c, xcb_get_property(c, 0, window, property, type, 0, 16384), nullptr));
    if (!reply || reply->type == XCB_NONE)
        return {};
    return QByteArray(static_cast<const char *>(xcb_get_property_value(reply.get())), xcb_get_property_value_length(reply.get()));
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

    Info info;
    const QByteArray pid = property(window, m_x11.atom("_NET_WM_PID"), XCB_ATOM_CARDINAL);
    if (pid.size() >= 4) {
        quint32 value = 0;
        std::memcpy(&value, pid.constData(), sizeof value);
        info.pid = value;
    }
    const xcb_atom_t utf8 = m_x11.atom("UTF8_STRING");
    AppIdentity::WindowNames names;
    names.gtkApplicationId = QString::fromUtf8(property(window, m_x11.atom("_GTK_APPLICATION_ID"), utf8));
    names.kdeDesktopFile = QString::fromUtf8(property(window, m_x11.atom("_KDE_NET_WM_DESKTOP_FILE"), utf8));
    // WM_CLASS holds two texts, each ending in a zero byte.
    const QList<QByteArray> wmClass = property(window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING).split('\0');
    names.wmInstance = QString::fromLocal8Bit(wmClass.value(0));
    names.wmClass = QString::fromLocal8Bit(wmClass.value(1));

    const AppIdentity::Identity identity = m_identity.identify(names);
    info.appId = identity.appId;
    info.name = identity.name;
    info.windowClass = names.wmClass;
    info.isTerminal = identity.isTerminal;
    if (info.pid == 0 && info.appId.isEmpty())
        return std::nullopt;
    return info;
}
