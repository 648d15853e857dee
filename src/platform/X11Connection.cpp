#include "platform/X11Connection.h"

#include "platform/Log.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QSocketNotifier>

#include <xcb/res.h>
#include <xcb/xfixes.h>
#include <xcb/xinput.h>

#include <cstdlib>

namespace {

// Server times wrap after 49 days; `a` is later than `b` when it is less than half
// the range ahead.
bool laterOrSame(quint32 a, quint32 b)
{
    return quint32(a - b) < 0x80000000u;
}

qreal devicePixelRatio()
{
    if (!qGuiApp)
        return 1.0;
    const QScreen *screen = QGuiApplication::primaryScreen();
    return screen ? screen->devicePixelRatio() : 1.0;
}

} // namespace

xcb_connection_t *applicationConnection()
{
    auto *app = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return app ? app->connection() : nullptr;
}

std::optional<qint64> windowClientPid(xcb_connection_t *connection, xcb_window_t window)
{
    if (!connection || window == XCB_NONE)
        return std::nullopt;
    const xcb_query_extension_reply_t *res = xcb_get_extension_data(connection, &xcb_res_id);
    if (!res || !res->present)
        return std::nullopt;
    xcb_res_client_id_spec_t spec{window, XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID};
    auto ids = ownedReply(xcb_res_query_client_ids_reply(connection, xcb_res_query_client_ids(connection, 1, &spec), nullptr));
    if (!ids)
        return std::nullopt;
    for (auto it = xcb_res_query_client_ids_ids_iterator(ids.get()); it.rem; xcb_res_client_id_value_next(&it)) {
        if ((it.data->spec.mask & XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID) && xcb_res_client_id_value_value_length(it.data) >= 1)
            return qint64(*xcb_res_client_id_value_value(it.data));
    }
    return std::nullopt;
}

X11Display connectToDisplay()
{
    int screen = 0;
    xcb_connection_t *connection = xcb_connect(nullptr, &screen);
    if (!connection || xcb_connection_has_error(connection)) {
        if (connection)
            xcb_disconnect(connection);
        return {};
    }
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(connection));
    for (int i = 0; i < screen && it.rem; ++i)
        xcb_screen_next(&it);
    if (!it.rem) {
        xcb_disconnect(connection);
        return {};
    }
    return {connection, it.data->root};
}

xcb_atom_t X11Atoms::atom(const QByteArray &name)
{
    if (const auto it = m_atoms.constFind(name); it != m_atoms.cend())
        return *it;
    auto reply = ownedReply(xcb_intern_atom_reply(
        m_connection, xcb_intern_atom(m_connection, 0, quint16(name.size()), name.constData()), nullptr));
    const xcb_atom_t value = reply ? reply->atom : XCB_NONE;
    if (value != XCB_NONE)
        remember(value, name);
    return value;
}

QByteArray X11Atoms::name(xcb_atom_t atom)
{
    if (atom == XCB_NONE)
        return {};
    if (const std::optional<QByteArray> known = knownName(atom))
        return *known;
    auto reply = ownedReply(xcb_get_atom_name_reply(m_connection, xcb_get_atom_name(m_connection, atom), nullptr));
    if (!reply)
        return {};
    const QByteArray name(xcb_get_atom_name_name(reply.get()), xcb_get_atom_name_name_length(reply.get()));
    remember(atom, name);
    return name;
}

std::optional<QByteArray> X11Atoms::knownName(xcb_atom_t atom) const
{
    if (const auto it = m_names.constFind(atom); it != m_names.cend())
        return *it;
    return std::nullopt;
}

void X11Atoms::remember(xcb_atom_t atom, const QByteArray &name)
{
    m_atoms.insert(name, atom);
    m_names.insert(atom, name);
}

std::unique_ptr<X11Connection> X11Connection::open()
{
    return open(connectToDisplay());
}

std::unique_ptr<X11Connection> X11Connection::open(X11Display display)
{
    if (!display.connection)
        return nullptr;
    std::unique_ptr<X11Connection> x11(new X11Connection(display));
    if (!x11->initialise())
        return nullptr;
    return x11;
}

X11Display X11Connection::connectAhead()
{
    const X11Display display = connectToDisplay();
    if (display.connection) {
        // xcb keeps the answers for the connection's later asks.
        xcb_prefetch_extension_data(display.connection, &xcb_xfixes_id);
        xcb_prefetch_extension_data(display.connection, &xcb_input_id);
        xcb_get_extension_data(display.connection, &xcb_xfixes_id);
        xcb_get_extension_data(display.connection, &xcb_input_id);
    }
    return display;
}

X11Connection::X11Connection(X11Display display)
    : m_connection(display.connection)
    , m_root(display.root)
    , m_atoms(display.connection)
{
}

X11Connection::~X11Connection()
{
    delete m_notifier;
    xcb_disconnect(m_connection);
}

bool X11Connection::initialise()
{
    if (m_root == XCB_NONE)
        return false;

    const xcb_query_extension_reply_t *fixes = xcb_get_extension_data(m_connection, &xcb_xfixes_id);
    if (!fixes || !fixes->present)
        return false;
    auto fixesVersion = ownedReply(xcb_xfixes_query_version_reply(m_connection, xcb_xfixes_query_version(m_connection, 5, 0), nullptr));
    if (!fixesVersion)
        return false;
    m_xfixesEventBase = fixes->first_event;

    const xcb_query_extension_reply_t *input = xcb_get_extension_data(m_connection, &xcb_input_id);
    if (input && input->present) {
        auto version = ownedReply(xcb_input_xi_query_version_reply(m_connection, xcb_input_xi_query_version(m_connection, 2, 2), nullptr));
        // Raw events reach the root window from XInput 2.1 on.
        if (version && (version->major_version > 2 || (version->major_version == 2 && version->minor_version >= 1)))
            m_xinputOpcode = input->major_opcode;
    }

    // Windows made through Qt's connection share its resource-id base.
    if (xcb_connection_t *qtConnection = applicationConnection()) {
        const xcb_setup_t *setup = xcb_get_setup(qtConnection);
        m_ownBase = setup->resource_id_base;
        m_ownMask = setup->resource_id_mask;
    }

    m_primary = XCB_ATOM_PRIMARY;
    xcb_xfixes_select_selection_input(m_connection, m_root, m_primary,
                                      XCB_XFIXES_SELECTION_EVENT_MASK_SET_SELECTION_OWNER
                                          | XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_WINDOW_DESTROY
                                          | XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_CLIENT_CLOSE);
    // A selection made before the program started has an owner too (asked after the
    // changes are watched, so none is missed): known from the start, never "just made".
    if (auto owner = ownedReply(xcb_get_selection_owner_reply(
            m_connection, xcb_get_selection_owner(m_connection, m_primary), nullptr)))
        m_primaryOwner = owner->owner;
    selectRawEvents();
    xcb_flush(m_connection);

    m_notifier = new QSocketNotifier(xcb_get_file_descriptor(m_connection), QSocketNotifier::Read);
    connect(m_notifier, &QSocketNotifier::activated, this, &X11Connection::processEvents);
    // Replies waited for elsewhere can pull events into xcb's queue without the socket
    // becoming readable again: look there each time the event loop goes to sleep.
    if (QAbstractEventDispatcher *dispatcher = QAbstractEventDispatcher::instance())
        connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, &X11Connection::processEvents);
    return true;
}

void X11Connection::selectRawEvents()
{
    if (!hasXInput2())
        return;
    struct
    {
        xcb_input_event_mask_t head;
        uint32_t mask;
    } request{{XCB_INPUT_DEVICE_ALL_MASTER, 1}, XCB_INPUT_XI_EVENT_MASK_RAW_BUTTON_PRESS};
    if (m_inputEventsWanted)
        request.mask |= XCB_INPUT_XI_EVENT_MASK_RAW_BUTTON_RELEASE | XCB_INPUT_XI_EVENT_MASK_RAW_KEY_PRESS
            | XCB_INPUT_XI_EVENT_MASK_RAW_KEY_RELEASE;
    xcb_input_xi_select_events(m_connection, m_root, 1, &request.head);
}

void X11Connection::setInputEventsWanted(bool wanted)
{
    if (m_inputEventsWanted == wanted)
        return;
    m_inputEventsWanted = wanted;
    selectRawEvents();
    // Input that follows must find the selection in place.
    sync();
}

xcb_atom_t X11Connection::atom(const QByteArray &name)
{
    return m_atoms.atom(name);
}

QByteArray X11Connection::atomName(xcb_atom_t atom)
{
    return m_atoms.name(atom);
}

bool X11Connection::isOwnWindow(xcb_window_t window) const
{
    return m_ownMask != 0 && window != XCB_NONE && (window & ~m_ownMask) == m_ownBase;
}

std::optional<quint32> X11Connection::cardinal(xcb_window_t window, xcb_atom_t property, xcb_atom_t type)
{
    if (window == XCB_NONE || property == XCB_NONE)
        return std::nullopt;
    auto reply = ownedReply(xcb_get_property_reply(m_connection, xcb_get_property(m_connection, 0, window, property, type, 0, 1), nullptr));
    if (!reply || reply->type != type || reply->format != 32 || xcb_get_property_value_length(reply.get()) < 4)
        return std::nullopt;
    return *static_cast<const quint32 *>(xcb_get_property_value(reply.get()));
}

std::optional<qint64> X11Connection::selectionOwnerPid(xcb_atom_t selection)
{
    auto owner = ownedReply(xcb_get_selection_owner_reply(m_connection, xcb_get_selection_owner(m_connection, selection), nullptr));
    if (!owner || owner->owner == XCB_NONE)
        return std::nullopt;
    const xcb_window_t window = owner->owner;
    if (isOwnWindow(window))
        return QCoreApplication::applicationPid();

    const xcb_atom_t pidAtom = atom("_NET_WM_PID");
    if (const std::optional<quint32> pid = cardinal(window, pidAtom, XCB_ATOM_CARDINAL); pid && *pid)
        return qint64(*pid);
    if (const std::optional<quint32> leader = cardinal(window, atom("WM_CLIENT_LEADER"), XCB_ATOM_WINDOW); leader && *leader) {
        if (const std::optional<quint32> pid = cardinal(*leader, pidAtom, XCB_ATOM_CARDINAL); pid && *pid)
            return qint64(*pid);
    }

    // Toolkits rarely mark the hidden window that owns a selection; the server knows
    // which local process made it.
    return windowClientPid(m_connection, window);
}

std::optional<qint64> X11Connection::primaryOwnerPid()
{
    if (m_primaryOwner == XCB_NONE)
        return std::nullopt;
    return windowClientPid(m_connection, m_primaryOwner);
}

bool X11Connection::primaryChangedSinceLastPress() const
{
    if (!m_primaryChangeSeen || m_primaryOwner == XCB_NONE || isOwnWindow(m_primaryOwner))
        return false;
    return !m_pressSeen || laterOrSame(m_primaryChangedAt, m_lastPressTime);
}

void X11Connection::processEvents()
{
    while (xcb_generic_event_t *event = xcb_poll_for_event(m_connection)) {
        handle(event);
        std::free(event);
    }
    if (xcb_connection_has_error(m_connection) && m_notifier && m_notifier->isEnabled()) {
        m_notifier->setEnabled(false);
        appLogger().error(QStringLiteral("the connection to the X server was lost"));
    }
}

void X11Connection::sync()
{
    std::free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
    processEvents();
}

void X11Connection::handle(const xcb_generic_event_t *event)
{
    Q_EMIT eventArrived(event);
    const quint8 type = event->response_type & 0x7f;
    if (type == XCB_GE_GENERIC && m_xinputOpcode) {
        const auto *generic = reinterpret_cast<const xcb_ge_generic_event_t *>(event);
        if (generic->extension == m_xinputOpcode && generic->event_type == XCB_INPUT_RAW_BUTTON_PRESS) {
            const auto *raw = reinterpret_cast<const xcb_input_raw_button_press_event_t *>(event);
            if (raw->detail == 1) {
                m_pressSeen = true;
                m_lastPressTime = raw->time;
            }
        }
    } else if (type == m_xfixesEventBase + XCB_XFIXES_SELECTION_NOTIFY) {
        const auto *notify = reinterpret_cast<const xcb_xfixes_selection_notify_event_t *>(event);
        if (notify->selection == m_primary) {
            m_primaryChangeSeen = true;
            m_primaryChangedAt = notify->timestamp;
            m_primaryOwner = notify->owner;
            ++m_primaryChanges;
            Q_EMIT primaryChanged();
        }
    }
}

QPointF X11Connection::toLogical(QPointF devicePixels)
{
    return devicePixels / devicePixelRatio();
}

QRectF X11Connection::toLogical(const QRectF &devicePixels)
{
    const qreal ratio = devicePixelRatio();
    return {devicePixels.topLeft() / ratio, devicePixels.size() / ratio};
}

QPointF X11Connection::toDevicePixels(QPointF logical)
{
    return logical * devicePixelRatio();
}
