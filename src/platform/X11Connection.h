#pragma once

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QPointF>
#include <QRectF>

#include <cstdlib>
#include <memory>
#include <optional>

#include <xcb/xcb.h>

class QSocketNotifier;

// An xcb reply, freed with the C allocator that made it.
template<typename Reply>
std::unique_ptr<Reply, decltype(&std::free)> ownedReply(Reply *reply)
{
    return {reply, &std::free};
}

// A new connection to the default display with its screen's root window; a null
// connection when there is no display or the screen is missing.
struct X11Display
{
    xcb_connection_t *connection = nullptr;
    xcb_window_t root = XCB_NONE;
};
X11Display connectToDisplay();

// Qt's own connection to the display, the one its windows are made on; null off X11.
xcb_connection_t *applicationConnection();

// The process that made a window, as the X server itself records it (X Resource
// extension): unlike a window property, no client can make it name another process.
// None for a client on another machine, or without the extension.
std::optional<qint64> windowClientPid(xcb_connection_t *connection, xcb_window_t window);

// Atoms and their names on one connection, each asked of the server once. Not
// locked: whoever owns it keeps to one thread at a time.
class X11Atoms
{
public:
    explicit X11Atoms(xcb_connection_t *connection)
        : m_connection(connection)
    {
    }

    xcb_atom_t atom(const QByteArray &name);
    QByteArray name(xcb_atom_t atom);
    // The name when it is already known, without asking the server.
    std::optional<QByteArray> knownName(xcb_atom_t atom) const;
    // A name learned from a reply asked for elsewhere.
    void remember(xcb_atom_t atom, const QByteArray &name);

private:
    xcb_connection_t *m_connection;
    QHash<QByteArray, xcb_atom_t> m_atoms;
    QHash<xcb_atom_t, QByteArray> m_names;
};

// The program's own connection to the X server, apart from Qt's, read on the main
// thread through a socket notifier. It delivers XInput2 raw input and XFixes
// selection-owner events, tells this program's windows from others', and keeps
// track of when the PRIMARY selection last changed hands.
class X11Connection : public QObject
{
    Q_OBJECT

public:
    // None when there is no X display (or it lacks XFixes).
    static std::unique_ptr<X11Connection> open();
    // The same over a display connected beforehand (`connectAhead`, on any thread);
    // takes it over, and closes it when it will not do.
    static std::unique_ptr<X11Connection> open(X11Display display);
    // Connects to the default display and learns which extensions it has: the slow
    // part of `open`, safe to run on a worker while the program starts.
    static X11Display connectAhead();
    ~X11Connection() override;

    xcb_connection_t *connection() const { return m_connection; }
    xcb_window_t root() const { return m_root; }
    bool hasXInput2() const { return m_xinputOpcode != 0; }
    quint8 xinputOpcode() const { return m_xinputOpcode; }
    quint8 xfixesEventBase() const { return m_xfixesEventBase; }

    xcb_atom_t atom(const QByteArray &name);
    QByteArray atomName(xcb_atom_t atom);

    // Whether the window was made by this program (through Qt's own connection).
    bool isOwnWindow(xcb_window_t window) const;

    // The process that owns the selection (CLIPBOARD, PRIMARY): the owner window's
    // _NET_WM_PID, or its client leader's, or else the X server's record of the
    // owner's local client. None without an owner or when nothing tells.
    std::optional<qint64> selectionOwnerPid(xcb_atom_t selection);

    // Whether raw key and button-release events are wanted too (while input is
    // watched); left-button presses are always watched.
    void setInputEventsWanted(bool wanted);

    // The PRIMARY selection changed hands after the last left-button press (or since
    // this connection opened, when there was none), and another program owns it.
    bool primaryChangedSinceLastPress() const;
    // How many times PRIMARY has been taken (by a new owner, or again by the same
    // one) since this connection opened, as far as its events have been handled.
    qint64 primaryChanges() const { return m_primaryChanges; }
    // The process of PRIMARY's owner window (the last one seen taking it), as the X
    // server records it; none without an owner or when the server cannot tell.
    std::optional<qint64> primaryOwnerPid();

    // Reads and handles every event that has arrived.
    void processEvents();
    // Waits until the server has handled everything sent so far, then handles the
    // events it produced meanwhile.
    void sync();

    // X11 positions are device pixels; the program measures in logical pixels.
    static QPointF toLogical(QPointF devicePixels);
    static QRectF toLogical(const QRectF &devicePixels);
    static QPointF toDevicePixels(QPointF logical);

Q_SIGNALS:
    // Every event, on the main thread, before this connection's own bookkeeping.
    void eventArrived(const xcb_generic_event_t *event);
    // PRIMARY was taken (see primaryChanges()).
    void primaryChanged();

private:
    explicit X11Connection(X11Display display);
    bool initialise();
    void selectRawEvents();
    void handle(const xcb_generic_event_t *event);
    std::optional<quint32> cardinal(xcb_window_t window, xcb_atom_t property, xcb_atom_t type);

    xcb_connection_t *m_connection;
    xcb_window_t m_root = XCB_NONE;
    quint8 m_xinputOpcode = 0;
    quint8 m_xfixesEventBase = 0;
    QSocketNotifier *m_notifier = nullptr;
    X11Atoms m_atoms;
    quint32 m_ownBase = 0;
    quint32 m_ownMask = 0;
    bool m_inputEventsWanted = false;
    xcb_atom_t m_primary = XCB_NONE;
    bool m_pressSeen = false;
    quint32 m_lastPressTime = 0;
    bool m_primaryChangeSeen = false;
    quint32 m_primaryChangedAt = 0;
    xcb_window_t m_primaryOwner = XCB_NONE;
    qint64 m_primaryChanges = 0;
};
