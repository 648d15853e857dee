#pragma once

#include "balloon/BalloonGeometry.h"

#include <QList>
#include <QPointF>

// The desktop facts the balloons read: screens, the pointer and its buttons.
// Helpers for the program's BalloonEnvironment.
namespace BalloonDesktop {

// The screens now, the primary first.
QList<BalloonGeometry::Screen> screens();
QPointF pointerPosition();
// Any mouse button held down anywhere on the desktop, asked of the X server
// (Qt sees only presses on the program's own windows); false off X11.
bool anyButtonPressed();

} // namespace BalloonDesktop
