#include "platform/X11RunningApps.h"

#include "platform/X11Connection.h"
#include "platform/X11WindowNames.h"

#include <QSet>

#include <cstring>
#include <memory>
#include <vector>

namespace {

// The window types of the desktop standard; a window's list names its preferred type
// first and may hold others (a toolkit's own) around it.
const char *const standardTypes[] = {
    "_NET_WM_WINDOW_TYPE_DESKTOP",       "_NET_WM_WINDOW_TYPE_DOCK",    "_NET_WM_WINDOW_TYPE_TOOLBAR",
    "_NET_WM_WINDOW_TYPE_MENU",          "_NET_WM_WINDOW_TYPE_UTILITY", "_NET_WM_WINDOW_TYPE_SPLASH",
    "_NET_WM_WINDOW_TYPE_DIALOG",        "_NET_WM_WINDOW_TYPE_DROPDOWN_MENU",
    "_NET_WM_WINDOW_TYPE_POPUP_MENU",    "_NET_WM_WINDOW_TYPE_TOOLTIP", "_NET_WM_WINDOW_TYPE_NOTIFICATION",
    "_NET_WM_WINDOW_TYPE_COMBO",         "_NET_WM_WINDOW_TYPE_DND",     "_NET_WM_WINDOW_TYPE_NORMAL",
};

QList<xcb_atom_t> atoms(const QByteArray &value)
{
    QList<xcb_atom_t> list;
    for (qsizetype at = 0; at + qsizetype(sizeof(xcb_atom_t)) <= value.size(); at += sizeof(xcb_atom_t)) {
        xcb_atom_t atom = XCB_NONE;
        std::memcpy(&atom, value.constData() + at, sizeof atom);
        list.append(atom);
    }
    return list;
}

// One window's answers, asked for together with every other window's.
struct Pending
{
    xcb_window_t window = XCB_NONE;
    xcb_get_property_cookie_t type{};
    xcb_get_property_cookie_t state{};
    std::unique_ptr<X11WindowNames> names;
};

} // namespace

X11RunningApps::X11RunningApps(X11Connection *x11, AppIdentity &identity, qint64 ownPid)
    : m_x11(x11)
    , m_identity(identity)
    , m_ownPid(ownPid)
{
}

QList<RunningApps::App> X11RunningApps::list()
{
    if (!m_x11)
        return {};
    xcb_connection_t *c = m_x11->connection();
    const xcb_atom_t typeAtom = m_x11->atom("_NET_WM_WINDOW_TYPE");
    const xcb_atom_t stateAtom = m_x11->atom("_NET_WM_STATE");
    const xcb_atom_t normal = m_x11->atom("_NET_WM_WINDOW_TYPE_NORMAL");
    const xcb_atom_t skipTaskbar = m_x11->atom("_NET_WM_STATE_SKIP_TASKBAR");
    QSet<xcb_atom_t> standard;
    for (const char *name : standardTypes)
        standard.insert(m_x11->atom(name));

    // Without a window manager that keeps the list, nothing tells which windows are
    // applications.
    const QList<xcb_atom_t> clients =
        atoms(X11WindowNames::answer(c, X11WindowNames::ask(c, m_x11->root(), m_x11->atom("_NET_CLIENT_LIST"),
                                                            XCB_ATOM_WINDOW)));
    std::vector<Pending> pending;
    pending.reserve(clients.size());
    for (const xcb_window_t window : clients) {
        if (window == XCB_NONE || m_x11->isOwnWindow(window))
            continue;
        Pending ask;
        ask.window = window;
        ask.type = X11WindowNames::ask(c, window, typeAtom, XCB_ATOM_ATOM);
        ask.state = X11WindowNames::ask(c, window, stateAtom, XCB_ATOM_ATOM);
        ask.names = std::make_unique<X11WindowNames>(*m_x11, window);
        pending.push_back(std::move(ask));
    }

    QList<App> apps;
    QSet<qint64> pidsSeen;
    QSet<QString> idsWithoutPid;
    for (Pending &ask : pending) {
        const QList<xcb_atom_t> types = atoms(X11WindowNames::answer(c, ask.type));
        const QList<xcb_atom_t> states = atoms(X11WindowNames::answer(c, ask.state));
        const X11WindowNames::Read read = ask.names->collect();
        // The first standard type decides; a window without one is a normal window.
        bool normalWindow = true;
        for (const xcb_atom_t type : types) {
            if (standard.contains(type)) {
                normalWindow = type == normal;
                break;
            }
        }
        if (!normalWindow || states.contains(skipTaskbar))
            continue;
        if (read.pid != 0 && (read.pid == m_ownPid || pidsSeen.contains(read.pid)))
            continue;
        const AppIdentity::Identity identity = m_identity.identify(read.names);
        if (read.pid == 0) {
            // Windows that name no process can only be told apart by their application.
            if (idsWithoutPid.contains(identity.appId))
                continue;
            idsWithoutPid.insert(identity.appId);
        }
        pidsSeen.insert(read.pid);
        apps.append({identity.appId, identity.name, identity.iconName, read.pid});
    }
    return apps;
}
