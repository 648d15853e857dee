#pragma once

#include "platform/Pasteboard.h"
#include "platform/X11Connection.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QMutex>

#include <memory>
#include <optional>

#include <xcb/xcb.h>

// Reads another program's CLIPBOARD or PRIMARY over an X connection of its own, from
// whichever thread asks, with one deadline for the whole read. Qt's clipboard waits
// up to 5 s on the main thread for every format an owner leaves unanswered; here a
// silent owner, or one offering more than can arrive in time, costs the caller no
// more than the deadline and the main thread nothing. Large data arrives in INCR
// pieces. Reads run one at a time.
class X11ClipboardReader
{
public:
    // None when there is no X display.
    static std::unique_ptr<X11ClipboardReader> open();
    ~X11ClipboardReader();

    X11ClipboardReader(const X11ClipboardReader &) = delete;
    X11ClipboardReader &operator=(const X11ClipboardReader &) = delete;

    // Formats are named as Qt names them: the X text targets (UTF8_STRING, STRING,
    // TEXT, COMPOUND_TEXT) become one "text/plain" in UTF-8, every other target keeps
    // its name, and targets that only describe the selection are left out.
    Pasteboard::Reading read(Pasteboard::Source source, Pasteboard::Want want, QDeadlineTimer deadline);

private:
    explicit X11ClipboardReader(X11Display display);

    // One conversion: the target's data, an empty optional when the owner refused
    // it; sets `timedOut` when the deadline passed first.
    std::optional<QByteArray> convert(xcb_atom_t selection, xcb_atom_t target, QDeadlineTimer deadline, bool &timedOut);
    // The property's whole value (read in pieces and deleted), with its type.
    std::optional<QByteArray> takeProperty(xcb_atom_t &type);
    std::optional<QByteArray> receiveIncrementally(QDeadlineTimer deadline, bool &timedOut);
    // The next event for which `matches` holds, or none at the deadline.
    template<typename Matches>
    xcb_generic_event_t *waitFor(Matches matches, QDeadlineTimer deadline);

    QMutex m_lock;
    xcb_connection_t *m_connection;
    xcb_window_t m_root;
    // A fresh window per read: answers that an owner sends after a read gave up
    // go to a window that is gone and can never be taken for the next read's.
    xcb_window_t m_window = XCB_NONE;
    xcb_atom_t m_property = XCB_NONE;
    X11Atoms m_atoms;
};
