#include "platform/X11WindowNames.h"

#include <cstring>

X11WindowNames::X11WindowNames(X11Connection &x11, xcb_window_t window)
    : m_connection(x11.connection())
{
    const xcb_atom_t utf8 = x11.atom("UTF8_STRING");
    m_pid = ask(m_connection, window, x11.atom("_NET_WM_PID"), XCB_ATOM_CARDINAL);
    m_gtk = ask(m_connection, window, x11.atom("_GTK_APPLICATION_ID"), utf8);
    m_kde = ask(m_connection, window, x11.atom("_KDE_NET_WM_DESKTOP_FILE"), utf8);
    m_class = ask(m_connection, window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING);
}

X11WindowNames::~X11WindowNames()
{
    if (m_collected)
        return;
    for (const xcb_get_property_cookie_t cookie : {m_pid, m_gtk, m_kde, m_class})
        xcb_discard_reply(m_connection, cookie.sequence);
}

xcb_get_property_cookie_t X11WindowNames::ask(xcb_connection_t *connection, xcb_window_t window, xcb_atom_t property,
                                              xcb_atom_t type)
{
    // A missing atom asks for nothing that exists: the answer comes back empty.
    return xcb_get_property(connection, 0, window, property, type, 0, 16384);
}

QByteArray X11WindowNames::answer(xcb_connection_t *connection, xcb_get_property_cookie_t cookie)
{
    auto reply = ownedReply(xcb_get_property_reply(connection, cookie, nullptr));
    if (!reply || reply->type == XCB_NONE)
        return {};
    return QByteArray(static_cast<const char *>(xcb_get_property_value(reply.get())),
                      xcb_get_property_value_length(reply.get()));
}

X11WindowNames::Read X11WindowNames::collect()
{
    if (m_collected)
        return {};
    m_collected = true;
    Read read;
    const QByteArray pid = answer(m_connection, m_pid);
    if (pid.size() >= 4) {
        quint32 value = 0;
        std::memcpy(&value, pid.constData(), sizeof value);
        read.pid = value;
    }
    read.names.gtkApplicationId = QString::fromUtf8(answer(m_connection, m_gtk));
    read.names.kdeDesktopFile = QString::fromUtf8(answer(m_connection, m_kde));
    // WM_CLASS holds two texts, each ending in a zero byte.
    const QList<QByteArray> wmClass = answer(m_connection, m_class).split('\0');
    read.names.wmInstance = QString::fromLocal8Bit(wmClass.value(0));
    read.names.wmClass = QString::fromLocal8Bit(wmClass.value(1));
    return read;
}
