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
    const int width = std::min(size.width(), area.width());
    const int height = std::min(size.height(), area.height());

    // The edge of the available area closest to the anchor's centre; ties go to
    // the top, then the bottom (panels along the long edges are the usual ones).
    const QPoint centre = anchor.center();
    const int toTop = std::abs(centre.y() - area.top());
    const int toBottom = std::abs(centre.y() - (area.y() + area.height()));
    const int toLeft = std::abs(centre.x() - area.left());
    const int toRight = std::abs(centre.x() - (area.x() + area.width()));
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

    // Away from that edge of the available area by the gap, centred on the anchor along it.
    int x = centre.x() - width / 2;
    int y = centre.y() - height / 2;
    switch (edge) {
    case Edge::Top:
        y = area.top() + gap;
        break;
    case Edge::Bottom:
        y = area.y() + area.height() - gap - height;
        break;
    case Edge::Left:
        x = area.left() + gap;
        break;
    case Edge::Right:
        x = area.x() + area.width() - gap - width;
        break;
    }
    x = clampInto(x, area.left(), area.x() + area.width() - width);
    y = clampInto(y, area.top(), area.y() + area.height() - height);
    return Result{QRect(x, y, width, height), edge};
}

} // namespace MenuPlacement
