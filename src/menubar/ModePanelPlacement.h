#pragma once

#include "platform/ScreenArea.h"

#include <QList>
#include <QPoint>
#include <QSize>

// Where the mode panel shows: centred on the screen under the pointer, its bottom
// edge 120 pixels above the bottom of that screen's available area. Not clamped.
namespace ModePanelPlacement {

inline constexpr int aboveBottom = 120;

// The panel's top-left corner. The screen is the first whose frame holds the
// pointer, else the primary (first); with no screen, a 1440 × 900 area at the origin.
QPoint place(const QSize &size, const QPoint &pointer, const QList<ScreenArea> &screens);

} // namespace ModePanelPlacement
