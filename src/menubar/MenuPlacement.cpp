#include "menubar/MenuPlacement.h"

#include <algorithm>
#include <cstdlib>

namespace MenuPlacement {

namespace {

bool onSomeScreen(const QRect &rect, const QList<ScreenArea> &screens)
{
    return std::any_of(screens.begin(), screens.end(),
                       [&rect](const ScreenArea &screen) { return screen.frame.contains(rect.center()); });
}

int clampInto(int value, int low, int high)
{
    return std::clamp(value, low, std::max(low, high));
}

} // namespace

std::optional<Result> place(const QSize &size, const QRect &icon, const QPoint &pointer,
                            const QList<ScreenArea> &screens)
{
    const QRect anchor = !icon.isEmpty() && onSomeScreen(icon, screens) ? icon : QRect(pointer, QSize(1, 1));
    const ScreenArea *screen = ScreenArea::under(anchor.center(), screens);
    if (!screen)
        return std::nullopt;
    const QRect area = screen->available.isEmpty() ? screen->frame : screen->available;
    const int areaRight = area.x() + area.width();
    const int areaBottom = area.y() + area.height();
    int width = std::max(0, std::min(size.width(), area.width()));
    int height = std::max(0, std::min(size.height(), area.height()));

    // The edge of the available area closest to the anchor's centre; ties go to
    // the top, then the bottom (panels along the long edges are the usual ones).
    const QPoint centre = anchor.center();
    const int toTop = std::abs(centre.y() - area.top());
    const int toBottom = std::abs(centre.y() - areaBottom);
    const int toLeft = std::abs(centre.x() - area.left());
    const int toRight = std::abs(centre.x() - areaRight);
    Edge edge = Edge::Top;
    int nearest = toTop;
    if (toBottom < nearest) {
        edge = Edge::Bottom;
        nearest = toBottom;
    }
    if (toLeft < nearest) {
        edge = Edge::Left;
        nearest = toLeft;
    }
    if (toRight < nearest)
        edge = Edge::Right;

    // Away from that edge by the gap, centred on the anchor along it. A tray that
    // reserves no space leaves its icon inside the available area: the window then
    // keeps the gap from the icon instead, or it would cover the icon and catch the
    // click meant to close it. The length across the edge is what room is left.
    int x = centre.x() - width / 2;
    int y = centre.y() - height / 2;
    switch (edge) {
    case Edge::Top:
        y = std::max(area.top(), anchor.y() + anchor.height()) + gap;
        height = std::min(std::max(areaBottom - y, 0), height);
        break;
    case Edge::Bottom: {
        const int bottom = std::min(areaBottom, anchor.top()) - gap;
        height = std::min(std::max(bottom - area.top(), 0), height);
        y = bottom - height;
        break;
    }
    case Edge::Left:
        x = std::max(area.left(), anchor.x() + anchor.width()) + gap;
        width = std::min(std::max(areaRight - x, 0), width);
        break;
    case Edge::Right: {
        const int right = std::min(areaRight, anchor.left()) - gap;
        width = std::min(std::max(right - area.left(), 0), width);
        x = right - width;
        break;
    }
    }
    x = clampInto(x, area.left(), areaRight - width);
    y = clampInto(y, area.top(), areaBottom - height);
    return Result{QRect(x, y, width, height), edge};
}

} // namespace MenuPlacement
