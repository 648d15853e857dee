#pragma once

#include "balloon/BalloonGeometry.h"

#include <QList>
#include <QPoint>
#include <QPointF>

class QWindow;

// The desktop facts the balloons read: screens, the pointer and its buttons.
// Helpers for the program's BalloonEnvironment.
namespace BalloonDesktop {

// The screens now, the primary first.
QList<BalloonGeometry::Screen> screens();
QPointF pointerPosition();
// Any mouse button held down anywhere on the desktop, asked of the X server
// (Qt sees only presses on the program's own windows); false off X11.
bool anyButtonPressed();
// Moves a top-level window on the display at once, on Qt's own connection, so
// that what Qt asks of the window manager next comes after it. Qt learns of the
// new place only when the window manager reports it. False off X11.
bool moveOnDisplay(QWindow *window, QPoint topLeft);

} // namespace BalloonDesktop
