#pragma once

#include <QByteArray>
#include <QSize>

class QWindow;

// What the desktop needs to know about the program's small floating windows
// (the Send bubble, the typed-question panel): they belong on every workspace
// and nowhere in the task bar or pager.
class FloatingWindow
{
public:
    // Marks a window that the window manager manages as shown on every
    // workspace and left out of the task bar and the pager. Call it before the
    // window is first shown. Does nothing off X11.
    static void keepOnEveryWorkspace(QWindow *window);

    // Lets the pointer through the window to what lies under it, or makes the
    // whole window take it again, whatever sizes it has had or will have. On X11
    // Qt gives a window that stops letting clicks through an input shape of its
    // size at that moment and never follows later resizes: the shape is reset
    // to none here, so the input area is always the window itself.
    static void setClickThrough(QWindow *window, bool through);
    // A window manager that puts the window into a frame of its own may copy the
    // window's input shape into that frame only when the shape changes, never when
    // the window is resized (xfwm4 does): the frame then takes the pointer at the
    // size the window had when it last stopped letting clicks through. Handed the
    // window's native events, this sets the input shape again each time the server
    // reports a new size while the window takes the pointer, so the manager copies
    // it at that size. A window that lets the pointer through keeps its empty shape.
    static void inputShapeFollowsSize(QWindow *window, const QByteArray &eventType, const void *message);
    // A window manager's synthetic ConfigureNotify tells where the window stands,
    // but its size can be one the window no longer has (xfwm4 and openbox answer a
    // change of the window's flags with the size they knew before a resize). Qt
    // takes that size as the window's own and then skips a resize to it, so the
    // window would keep its old size on the screen. Handed the window's native
    // events, this puts the size the server holds into such a report.
    static void trueSizeInReport(QWindow *window, const QByteArray &eventType, void *message);
    // The size the server holds for the window now, in Qt's pixels; empty off X11
    // or before the native window exists.
    static QSize serverSize(QWindow *window);

    // Whether a translucent window shows its translucency: on X11 only while a
    // compositing manager runs; elsewhere always. Without it, a rounded window
    // must cut its corners with a mask.
    static bool translucencyShows();
    // The selection a compositing manager owns on this display: _NET_WM_CM_S<n>.
    static QByteArray compositingManagerSelection();

    // What a native event that Qt hands to a window says about the keyboard
    // focus: the window got it or lost it. Keyboard grabs (a hot key held
    // down) and focus that only follows the pointer do not count. On X11 this
    // is the server's own word; Qt's active window can flicker while the
    // window manager hands the focus over.
    enum class FocusChange { None, Gained, Lost };
    static FocusChange keyboardFocusChange(const QByteArray &eventType, const void *message);
    // Whether keyboardFocusChange reports anything on this platform.
    static bool reportsKeyboardFocus();

    // Keeps a window out of the program's window group. Qt makes every tool
    // window transient for its hidden leader window, which some window managers
    // (kwin) read as a dialog of every other window of the program: it opens
    // minimized while those windows are covered or minimized. Call it before
    // the window is first shown. Does nothing off X11.
    static void leaveWindowGroup(QWindow *window);

    // Brings a shown window to the front of its layer without giving it the
    // keyboard, and shows it again should the window manager have minimized it.
    // A plain raise is only a wish that window managers refuse to a window that
    // never had user input (mutter, kwin): the request here comes as a pager's.
    static void orderFront(QWindow *window);

    // The window that the window manager reports active; 0 when none or off X11.
    static quintptr activeWindow();
    // Asks the window manager to give the keyboard to a window the user has just
    // clicked into; clickTime is the click's own timestamp (QInputEvent::timestamp).
    static void requestKeyboard(QWindow *window, quint32 clickTime);
    // When the window holds the keyboard, hands it to `to` (a window that
    // activeWindow() named); when `to` is 0 or gone, to the window that the
    // window manager stacks highest, and failing that the manager chooses.
    // Returns the window the keyboard was handed to; 0 when none was. A window
    // that staysInFront is then ordered above it with orderAbove.
    static quintptr giveKeyboardBack(QWindow *window, quintptr to, bool staysInFront = false);
    // Stacks a shown window just above `other` (a window of another client that
    // the window manager manages), without giving it the keyboard. A window
    // manager raises the window it activates: a window that must stay in view
    // over it asks for this after the activation, as a pager would.
    static void orderAbove(QWindow *window, quintptr other);
};
