#include "platform/CompositingWatch.h"

#include "platform/FloatingWindow.h"
#include "platform/X11Connection.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QGuiApplication>
#include <QPointer>

#include <xcb/xcb.h>
#include <xcb/xfixes.h>

CompositingWatch &CompositingWatch::shared()
{
    static QPointer<CompositingWatch> instance;
    if (!instance)
        instance = new CompositingWatch(QCoreApplication::instance());
    return *instance;
}

CompositingWatch::CompositingWatch(QObject *parent)
    : QObject(parent)
{
    xcb_connection_t *c = applicationConnection();
    if (!c)
        return;
    const QByteArray name = FloatingWindow::compositingManagerSelection();
    auto atom = ownedReply(xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, quint16(name.size()), name.constData()), nullptr));
    const xcb_query_extension_reply_t *fixes = xcb_get_extension_data(c, &xcb_xfixes_id);
    if (atom && fixes && fixes->present) {
        m_selection = atom->atom;
        m_firstEvent = fixes->first_event;
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
        xcb_xfixes_select_selection_input(c, root, m_selection,
                                          XCB_XFIXES_SELECTION_EVENT_MASK_SET_SELECTION_OWNER
                                              | XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_WINDOW_DESTROY
                                              | XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_CLIENT_CLOSE);
        xcb_flush(c);
        QCoreApplication::instance()->installNativeEventFilter(this);
    }

    QDBusConnection bus = QDBusConnection::sessionBus();
    if (bus.isConnected()) {
        bus.connect(QLatin1String(kwinService), QLatin1String(kwinPath), QLatin1String(kwinInterface),
                    QStringLiteral("compositingToggled"), this, SLOT(kwinToggled(bool)));
        QDBusMessage ask = QDBusMessage::createMethodCall(QLatin1String(kwinService), QLatin1String(kwinPath),
                                                          QStringLiteral("org.freedesktop.DBus.Properties"),
                                                          QStringLiteral("Get"));
        ask << QLatin1String(kwinInterface) << QStringLiteral("active");
        auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(ask), this);
        connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher *call) {
            const QDBusPendingReply<QDBusVariant> reply = *call;
            // No kwin, or one that cannot say: the selection alone decides.
            if (!reply.isError() && !m_kwinActive && reply.value().variant().typeId() == QMetaType::Bool)
                m_kwinActive = reply.value().variant().toBool();
            call->deleteLater();
            recheck();
        });
    }
    m_runs = runs();
}

CompositingWatch::~CompositingWatch()
{
    if (m_firstEvent >= 0 && QCoreApplication::instance())
        QCoreApplication::instance()->removeNativeEventFilter(this);
}

bool CompositingWatch::runs() const
{
    if (!FloatingWindow::translucencyShows())
        return false;
    // kwin's word is about its own compositing: another compositor may own the
    // selection while kwin composites nothing.
    return m_kwinActive.value_or(true) || !selectionHeldByWindowManager();
}

bool CompositingWatch::selectionHeldByWindowManager() const
{
    xcb_connection_t *c = applicationConnection();
    if (!c || !m_selection)
        return false;
    const xcb_setup_t *setup = xcb_get_setup(c);
    const xcb_window_t root = xcb_setup_roots_iterator(setup).data->root;
    auto owner = ownedReply(xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, m_selection), nullptr));
    const QByteArray name = QByteArrayLiteral("_NET_SUPPORTING_WM_CHECK");
    auto check = ownedReply(xcb_intern_atom_reply(c, xcb_intern_atom(c, 1, quint16(name.size()), name.constData()), nullptr));
    if (!owner || owner->owner == XCB_NONE || !check || check->atom == XCB_NONE)
        return false;
    auto wm = ownedReply(xcb_get_property_reply(
        c, xcb_get_property(c, 0, root, check->atom, XCB_ATOM_WINDOW, 0, 1), nullptr));
    if (!wm || xcb_get_property_value_length(wm.get()) != 4)
        return false;
    const xcb_window_t wmWindow = *static_cast<const xcb_window_t *>(xcb_get_property_value(wm.get()));
    // Windows of one client share the bits outside the resource id mask.
    return (owner->owner & ~setup->resource_id_mask) == (wmWindow & ~setup->resource_id_mask);
}

void CompositingWatch::kwinToggled(bool active)
{
    m_kwinActive = active;
    recheck();
}

void CompositingWatch::recheck()
{
    const bool now = runs();
    if (now == m_runs)
        return;
    m_runs = now;
    Q_EMIT changed(now);
}

bool CompositingWatch::nativeEventFilter(const QByteArray &eventType, void *message, qintptr *)
{
    if (eventType != "xcb_generic_event_t" || !message || m_firstEvent < 0)
        return false;
    const auto *event = static_cast<const xcb_generic_event_t *>(message);
    if ((event->response_type & 0x7f) != m_firstEvent + XCB_XFIXES_SELECTION_NOTIFY)
        return false;
    const auto *notify = static_cast<const xcb_xfixes_selection_notify_event_t *>(message);
    if (notify->selection == m_selection)
        recheck();
    // Qt's own watch of the same selection sees it too.
    return false;
}
