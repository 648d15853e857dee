#pragma once

#include "platform/ScreenArea.h"

#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>

#include <optional>

// Where the menu window opens: hanging from the tray icon, 4 pixels off the edge
// of the screen's available area nearest to the icon (under a top panel, above a
// bottom one, beside a side one) and never over the icon itself, centred on the
// icon along that edge and kept inside the available area. Where the tray does
// not say where its icon is (an empty rectangle, or one on no screen), the
// pointer at the click stands in.
namespace MenuPlacement {

// The gap between the anchor and the window.
inline constexpr int gap = 4;

enum class Edge { Top, Bottom, Left, Right };

struct Result
{
    // The window's top-left corner and its size (capped at the room the area
    // leaves beyond the icon).
    QRect geometry;
    // The edge of the available area the window hangs from.
    Edge edge = Edge::Top;
    bool operator==(const Result &) const = default;
};

// `size` is the window's wanted size; `icon` the tray icon's rectangle (empty:
// unknown). None when there is no screen at all.
std::optional<Result> place(const QSize &size, const QRect &icon, const QPoint &pointer,
                            const QList<ScreenArea> &screens);

} // namespace MenuPlacement
