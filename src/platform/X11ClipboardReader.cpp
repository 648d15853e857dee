#include "platform/X11ClipboardReader.h"

#include <QMutexLocker>
#include <QScopeGuard>
#include <QStringList>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include <poll.h>

namespace {

// A property is read in pieces of this many 32-bit units (4 MiB).
constexpr quint32 pieceLongs = 1u << 20;
// More than this from one owner is given up on: no clipboard worth restoring is that
// large, and an owner that sends without end must not fill the memory.
constexpr qsizetype maximumBytes = qsizetype(128) << 20;

// Targets that describe the selection or ask the owner to act, never data to keep.
const QList<QByteArray> &describingTargets()
{
    static const QList<QByteArray> names = {
        "TARGETS",     "MULTIPLE", "TIMESTAMP", "SAVE_TARGETS", "DELETE",   "INSERT_SELECTION",
        "INSERT_PROPERTY", "PIXMAP", "BITMAP",  "DRAWABLE",     "COLORMAP", "LENGTH",
        "application/x-qt-image",
    };
    return names;
}

// The text targets in the order they are preferred; all of them become "text/plain".
const QList<QByteArray> &textTargets()
{
    static const QList<QByteArray> names = {"UTF8_STRING", "text/plain;charset=utf-8", "text/plain", "STRING", "TEXT",
                                            "COMPOUND_TEXT"};
    return names;
}

struct Conversion
{
    std::optional<QByteArray> data; // none: refused
    bool timedOut = false;
};

} // namespace

std::unique_ptr<X11ClipboardReader> X11ClipboardReader::open()
{
    const X11Display display = connectToDisplay();
    if (!display.connection)
        return nullptr;
    return std::unique_ptr<X11ClipboardReader>(new X11ClipboardReader(display));
}

X11ClipboardReader::X11ClipboardReader(X11Display display)
    : m_connection(display.connection)
    , m_root(display.root)
    , m_atoms(display.connection)
{
    m_property = m_atoms.atom("BRINDLARK_CLIPBOARD_READ");
}

X11ClipboardReader::~X11ClipboardReader()
{
    xcb_disconnect(m_connection);
}

template<typename Matches>
xcb_generic_event_t *X11ClipboardReader::waitFor(Matches matches, QDeadlineTimer deadline)
{
    const int fd = xcb_get_file_descriptor(m_connection);
    while (true) {
        while (xcb_generic_event_t *event = xcb_poll_for_event(m_connection)) {
            if (matches(event))
                return event;
            std::free(event);
        }
        if (xcb_connection_has_error(m_connection) || deadline.hasExpired())
            return nullptr;
        pollfd ready{fd, POLLIN, 0};
        ::poll(&ready, 1, int(std::clamp<qint64>(deadline.remainingTime(), 0, 100)));
    }
}

std::optional<QByteArray> X11ClipboardReader::takeProperty(xcb_atom_t &type)
{
    QByteArray value;
    quint32 offset = 0;
    type = XCB_NONE;
    while (true) {
        // Deleted once the last piece has been read, which also tells an INCR owner
        // to send its next piece.
        auto reply = ownedReply(xcb_get_property_reply(
            m_connection,
            xcb_get_property(m_connection, 1, m_window, m_property, XCB_GET_PROPERTY_TYPE_ANY, offset, pieceLongs),
            nullptr));
        if (!reply || reply->type == XCB_NONE)
            return std::nullopt;
        type = reply->type;
        const int length = xcb_get_property_value_length(reply.get());
        value.append(static_cast<const char *>(xcb_get_property_value(reply.get())), length);
        if (value.size() > maximumBytes)
            return std::nullopt;
        if (reply->bytes_after == 0)
            return value;
        offset += quint32(length) / 4;
    }
}

std::optional<QByteArray> X11ClipboardReader::receiveIncrementally(QDeadlineTimer deadline, bool &timedOut)
{
    QByteArray value;
    const xcb_window_t window = m_window;
    const xcb_atom_t property = m_property;
    while (true) {
        xcb_generic_event_t *event = waitFor(
            [window, property](const xcb_generic_event_t *e) {
                if ((e->response_type & 0x7f) != XCB_PROPERTY_NOTIFY)
                    return false;
                const auto *notify = reinterpret_cast<const xcb_property_notify_event_t *>(e);
                return notify->window == window && notify->atom == property
                    && notify->state == XCB_PROPERTY_NEW_VALUE;
            },
            deadline);
        if (!event) {
            timedOut = true;
            return std::nullopt;
        }
        std::free(event);
        xcb_atom_t type = XCB_NONE;
        const std::optional<QByteArray> piece = takeProperty(type);
        if (!piece) {
            // Larger than anything kept, or the owner went away mid-way.
            timedOut = true;
            return std::nullopt;
        }
        if (piece->isEmpty())
            return value;
        value += *piece;
        if (value.size() > maximumBytes) {
            timedOut = true;
            return std::nullopt;
        }
    }
}

std::optional<QByteArray> X11ClipboardReader::convert(xcb_atom_t selection, xcb_atom_t target, QDeadlineTimer deadline,
                                                      bool &timedOut)
{
    xcb_delete_property(m_connection, m_window, m_property);
    xcb_convert_selection(m_connection, m_window, selection, target, m_property, XCB_CURRENT_TIME);
    xcb_flush(m_connection);
    const xcb_window_t window = m_window;
    xcb_generic_event_t *event = waitFor(
        [window, selection, target](const xcb_generic_event_t *e) {
            if ((e->response_type & 0x7f) != XCB_SELECTION_NOTIFY)
                return false;
            const auto *notify = reinterpret_cast<const xcb_selection_notify_event_t *>(e);
            return notify->requestor == window && notify->selection == selection && notify->target == target;
        },
        deadline);
    if (!event) {
        timedOut = true;
        return std::nullopt;
    }
    const xcb_atom_t property = reinterpret_cast<const xcb_selection_notify_event_t *>(event)->property;
    std::free(event);
    if (property == XCB_NONE)
        return std::nullopt;
    xcb_atom_t type = XCB_NONE;
    std::optional<QByteArray> data = takeProperty(type);
    if (data && type == m_atoms.atom("INCR"))
        return receiveIncrementally(deadline, timedOut);
    return data;
}

Pasteboard::Reading X11ClipboardReader::read(Pasteboard::Source source, Pasteboard::Want want, QDeadlineTimer deadline)
{
    using Status = Pasteboard::Reading::Status;
    QMutexLocker locker(&m_lock);
    Pasteboard::Reading reading;
    if (xcb_connection_has_error(m_connection))
        return reading;

    const xcb_atom_t selection = source == Pasteboard::Source::Clipboard ? m_atoms.atom("CLIPBOARD") : xcb_atom_t(XCB_ATOM_PRIMARY);
    auto owner = ownedReply(xcb_get_selection_owner_reply(m_connection, xcb_get_selection_owner(m_connection, selection), nullptr));
    if (!owner)
        return reading;
    if (owner->owner == XCB_NONE) {
        reading.status = Status::Read;
        return reading;
    }

    m_window = xcb_generate_id(m_connection);
    const quint32 events = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, m_window, m_root, -10, -10, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &events);
    const auto dropWindow = qScopeGuard([this] {
        xcb_destroy_window(m_connection, m_window);
        xcb_flush(m_connection);
        m_window = XCB_NONE;
    });

    bool timedOut = false;
    const std::optional<QByteArray> targetList = convert(selection, m_atoms.atom("TARGETS"), deadline, timedOut);
    if (timedOut)
        return reading;
    QHash<QByteArray, xcb_atom_t> offered;
    QStringList formats;
    if (targetList) {
        const qsizetype count = targetList->size() / qsizetype(sizeof(xcb_atom_t));
        QList<xcb_get_atom_name_cookie_t> cookies;
        QList<xcb_atom_t> unnamed;
        for (qsizetype i = 0; i < count; ++i) {
            xcb_atom_t target = XCB_NONE;
            std::memcpy(&target, targetList->constData() + i * qsizetype(sizeof target), sizeof target);
            if (target == XCB_NONE)
                continue;
            if (const std::optional<QByteArray> known = m_atoms.knownName(target)) {
                offered.insert(*known, target);
                continue;
            }
            // Names not seen before are asked for together: one round trip, not one each.
            cookies << xcb_get_atom_name(m_connection, target);
            unnamed << target;
        }
        for (qsizetype i = 0; i < cookies.size(); ++i) {
            auto reply = ownedReply(xcb_get_atom_name_reply(m_connection, cookies.at(i), nullptr));
            if (!reply)
                continue;
            const QByteArray name(xcb_get_atom_name_name(reply.get()), xcb_get_atom_name_name_length(reply.get()));
            m_atoms.remember(unnamed.at(i), name);
            offered.insert(name, unnamed.at(i));
        }
        for (auto it = offered.cbegin(); it != offered.cend(); ++it)
            formats << QString::fromLatin1(it.key());
    }

    // Concealed contents are never read; only the marker's own value is asked for.
    const bool concealed = Pasteboard::isConcealed(formats, [&](const QString &format) {
        return convert(selection, offered.value(format.toLatin1()), deadline, timedOut).value_or(QByteArray());
    });
    if (timedOut)
        return reading;
    if (concealed) {
        reading.status = Status::Concealed;
        return reading;
    }

    Pasteboard::Snapshot contents;
    qsizetype total = 0;
    for (const QByteArray &name : textTargets()) {
        const auto target = offered.constFind(name);
        if (target == offered.cend())
            continue;
        const std::optional<QByteArray> text = convert(selection, *target, deadline, timedOut);
        if (timedOut)
            return reading;
        if (!text)
            continue;
        // STRING is Latin-1; the others are UTF-8 (or, for TEXT and COMPOUND_TEXT, ASCII in practice).
        contents.insert(QStringLiteral("text/plain"), name == "STRING" ? QString::fromLatin1(*text).toUtf8() : *text);
        total += text->size();
        break;
    }
    if (want == Pasteboard::Want::Everything) {
        for (auto it = offered.cbegin(); it != offered.cend(); ++it) {
            if (describingTargets().contains(it.key()) || textTargets().contains(it.key()))
                continue;
            const std::optional<QByteArray> data = convert(selection, it.value(), deadline, timedOut);
            if (timedOut)
                return reading;
            // A format that gives no data is left out: nothing could be pasted from it either.
            if (!data)
                continue;
            total += data->size();
            if (total > maximumBytes)
                return reading;
            contents.insert(QString::fromLatin1(it.key()), *data);
        }
    }
    reading.status = Status::Read;
    reading.contents = contents;
    return reading;
}
