#include "platform/X11ClientWindows.h"

#include "platform/X11Connection.h"

#include <QList>
#include <QRect>

#include <cstring>

X11ClientWindows::X11ClientWindows() = default;

X11ClientWindows::~X11ClientWindows()
{
    m_atoms.reset();
    if (m_connection)
        xcb_disconnect(m_connection);
}

bool X11ClientWindows::connected()
{
    if (!m_tried) {
        m_tried = true;
        const X11Display display = connectToDisplay();
        m_connection = display.connection;
        m_root = display.root;
        if (m_connection)
            m_atoms = std::make_unique<X11Atoms>(m_connection);
    }
    return m_connection && !xcb_connection_has_error(m_connection);
}

std::optional<QPoint> X11ClientWindows::originAt(QPoint point, qint64 pid)
{
    if (pid <= 0 || !connected())
        return std::nullopt;
    // The window manager's list, from the bottom of the stack to the top.
    auto reply = ownedReply(xcb_get_property_reply(
        m_connection,
        xcb_get_property(m_connection, 0, m_root, m_atoms->atom("_NET_CLIENT_LIST_STACKING"), XCB_ATOM_WINDOW, 0, 4096),
        nullptr));
    if (!reply || reply->type != XCB_ATOM_WINDOW || reply->format != 32)
        return std::nullopt;
    const int count = xcb_get_property_value_length(reply.get()) / 4;
    QList<xcb_window_t> stack(count);
    std::memcpy(stack.data(), xcb_get_property_value(reply.get()), size_t(count) * 4);
    for (auto window = stack.crbegin(); window != stack.crend(); ++window) {
        auto geometry = ownedReply(xcb_get_geometry_reply(m_connection, xcb_get_geometry(m_connection, *window), nullptr));
        auto where = ownedReply(xcb_translate_coordinates_reply(
            m_connection, xcb_translate_coordinates(m_connection, *window, m_root, 0, 0), nullptr));
        if (!geometry || !where)
            continue;
        const QRect place(where->dst_x, where->dst_y, geometry->width, geometry->height);
        if (place.contains(point) && windowClientPid(m_connection, *window) == pid)
            return place.topLeft();
    }
    return std::nullopt;
}
