#pragma once

#include "platform/HotKeyGrabber.h"

#include <QAbstractNativeEventFilter>
#include <QHash>
#include <QList>
#include <QPair>
#include <QTimer>

#include <optional>

struct xcb_connection_t;
struct _XCBKeySymbols;

// Hot keys grabbed on the root window through Qt's own X11 connection. The
// key events pass through that connection, so the time of a hot-key press
// becomes the application's user time, and a window shown in answer to it may
// take the focus past the window manager's focus-stealing prevention.
//
// Every combination is grabbed four times, with and without CapsLock and
// NumLock, or it would not be received while a lock is on. The grabs follow
// keyboard mapping changes without letting go of a key still wanted. XKB
// detectable auto-repeat is asked for, so a key held down sends repeated
// presses without releases in between; the repeated presses are dropped.
//
// The server's answers to the grabs are read together once the event loop
// turns, one round trip for any number of grabs: a combination another program
// holds is then given up and reported as lost.
class X11HotKeyGrabber final : public HotKeyGrabber, private QAbstractNativeEventFilter
{
    Q_OBJECT

public:
    // Needs a QGuiApplication on the xcb platform; without one every grab is
    // refused with NoDisplay.
    explicit X11HotKeyGrabber(QObject *parent = nullptr);
    ~X11HotKeyGrabber() override;

    bool isAvailable() const { return m_connection != nullptr; }

    int grab(quint32 id, const Combination &combination) override;
    void ungrab(quint32 id) override;
    quint32 heldModifiers() const override;
    // Whether any key is down now, lock keys aside (asks the server). A grabbed key's
    // grab lasts while it is down; modifiers count too, as the user still holds the
    // combination.
    bool anyKeyHeld();

    // The one translation between the program's modifier bits and X11's.
    static quint16 toX11Modifiers(quint32 modifiers);
    static quint32 fromX11Modifiers(quint16 mask);
    // The X key symbol of a Qt::Key (0 for a key we do not grab).
    static quint32 keySymFor(int key);

private:
    using Key = QPair<quint8, quint16>; // key code and full modifier mask of one grab

    struct Grab
    {
        Combination combination;
        QList<Key> grabbed;
        QList<unsigned int> unchecked; // sequence numbers of grab requests not yet answered
    };

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *result) override;
    void keyPressed(quint8 keycode, quint16 state, quint32 time);
    void keyReleased(quint8 keycode, quint32 time);
    // The grabs a combination needs on the current keyboard map; none when the key is not on it.
    QList<Key> keysFor(const Combination &combination);
    void grabKey(Grab &grab, Key key);
    int grabKeys(Grab &grab);
    void releaseKeys(Grab &grab);
    void checkGrabs();
    void readKeyboard();
    // The keyboard map asked for, and taken in when the first grab needs it.
    void askKeyboard();
    void takeKeyboard();
    // Follows a new keyboard or map: changes only the grabs whose keys changed.
    void regrabAll();
    void enableDetectableAutoRepeat();

    xcb_connection_t *m_connection = nullptr;
    quint32 m_root = 0;
    // Every key code of each key symbol, read from the keyboard map in one pass:
    // looking one symbol up scans the whole map.
    QHash<quint32, QList<quint8>> m_keycodes;
    quint16 m_numLockMask = 0;
    // The keyboard questions out and not yet taken in.
    struct KeyboardQuestions
    {
        unsigned int modifiers = 0;
        unsigned int mapping = 0;
        _XCBKeySymbols *symbols = nullptr;
    };
    std::optional<KeyboardQuestions> m_keyboardAsked;
    quint8 m_xkbEventBase = 0;
    bool m_filterInstalled = false;
    QHash<quint32, Grab> m_grabs;
    QHash<quint32, quint8> m_down; // id → key code of a grabbed key being held
    QTimer m_regrabTimer;
    QTimer m_checkTimer;
    // The answer to the request for detectable auto-repeat, read with the grabs' answers.
    std::optional<unsigned int> m_autoRepeatAnswer;
};
