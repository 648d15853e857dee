#pragma once

#include <QList>
#include <QObject>
#include <QPointer>

// The switch that keeps the program's floating windows (balloons, the Send
// bubble, the typed-question panel, the history window, the mode panel) out of
// screen capture and sharing, and the list of windows it covers.
//
// X11 has no way for a window to keep itself out of screenshots or screen
// sharing: any client may read the whole screen. The setting and the list are
// kept so the windows register as they would elsewhere, but hiding does nothing
// here; turning it on says so once in the log. Main thread only.
class CaptureHiding
{
public:
    // Adds a window (a QWindow or a top-level QWidget) to the covered ones; a
    // window that goes away leaves the list by itself.
    static void registerWindow(QObject *window);
    // Sets the switch for every covered window, now and later.
    static void apply(bool hidden);
    static bool isHidden();
    // The covered windows that still exist.
    static QList<QObject *> windows();
    // Whether this platform can keep a window out of capture.
    static constexpr bool supported = false;
};
