/*
 * Computes frames, heights and scroll positions from the values passed in, so the functions share
 * no state and can be called in any order. A new balloon gets a screen first, then the side of its
 * anchor with room; later changes start from the frame it already has. Where two limits clash, the
 * one applied last wins, so the order of min and max matters.
 */
#include "balloon/BalloonGeometry.h"

#include <algorithm>
#include <cmath>

namespace BalloonGeometry {

namespace {

QRectF inset(const QRectF &r, double by)
{
    return r.adjusted(by, by, -by, -by);
}

// QRectF::intersects is false for an empty rectangle; a zero-width caret still lies somewhere.
bool meets(const QRectF &a, const QRectF &b)
{
    return a.left() < b.right() && b.left() < a.right() && a.top() < b.bottom() && b.top() < a.bottom();
}

// Half-open, so a pointer on the seam between two screens belongs to one of them only.
bool holds(const QRectF &r, QPointF p)
{
    return p.x() >= r.left() && p.x() < r.right() && p.y() >= r.top() && p.y() < r.bottom();
}

} // namespace

std::optional<Screen> mainScreen(QPointF pointer, const QList<Screen> &screens)
{
    for (const Screen &screen : screens) {
        if (holds(screen.frame, pointer))
            return screen;
    }
    if (screens.isEmpty())
        return std::nullopt;
    return screens.first();
}

QRectF pointerAnchor(QPointF pointer)
{
    return QRectF(pointer.x(), pointer.y() - 6, 1, 12);
}

Placement place(const std::optional<QRectF> &anchorGiven, QPointF pointer, const QList<Screen> &screens)
{
    // Normalizing turns a negative width or height around, so bottom() is not above top() in the
    // room sums below.
    const QRectF anchor = anchorGiven ? anchorGiven->normalized() : pointerAnchor(pointer);

    // Each choice overrides the one before: the fallback, the main screen, then the first screen
    // whose whole frame meets the anchor.
    QRectF area = fallbackArea;
    if (const auto main = mainScreen(pointer, screens))
        area = main->available;
    for (const Screen &screen : screens) {
        if (meets(screen.frame, anchor)) {
            area = screen.available;
            break;
        }
    }
    area = inset(area, areaInset);

    // The left edge follows the selection's, pushed left to fit; the right limit wins.
    const double x = std::min(area.right() - width, std::max(anchor.left(), area.left()));

    const double roomBelow = area.bottom() - (anchor.bottom() + gap);
    const double roomAbove = (anchor.top() - gap) - area.top();

    Placement placement;
    // Below wins with 300 free, or with at least as much room as above. In an area running from 10
    // to 890, an anchor from 580 to 600 leaves 282 below and 562 above, so the balloon goes above,
    // its top at 580 - 8 - 150 = 422.
    if (roomBelow >= roomEnoughBelow || roomBelow >= roomAbove) {
        placement.growsDownward = true;
        placement.frame = QRectF(x, anchor.bottom() + gap, width, firstHeight);
    } else {
        placement.growsDownward = false;
        placement.frame = QRectF(x, anchor.top() - gap - firstHeight, width, firstHeight);
    }
    return placement;
}

double heightFor(double chrome, double content)
{
    // Only the content is capped: 60 of chrome and 500 of content give 390, while 40 and 20 give
    // the minimum of 96.
    return std::max(minHeight, chrome + std::min(content, maxContentHeight));
}

std::optional<QRectF> resized(const QRectF &frame, double h, bool growsDownward, const std::optional<QRectF> &visible)
{
    if (std::abs(frame.height() - h) <= heightTolerance)
        return std::nullopt;
    double top = growsDownward ? frame.top() : frame.bottom() - h;
    if (visible) {
        if (top + h > visible->bottom() - screenMargin)
            top = visible->bottom() - screenMargin - h;
        if (top < visible->top() + screenMargin)
            top = visible->top() + screenMargin;
    }
    return QRectF(frame.left(), top, frame.width(), h);
}

QRectF fitted(const QRectF &frame, QSizeF size, const std::optional<QRectF> &visible)
{
    const QRectF area = visible ? inset(*visible, areaInset) : fallbackArea;
    // Only the height gives way to a small area; the top is then worked out from the reduced
    // height, so the bottom edge fits too.
    const double h = std::min(area.height(), size.height());
    const double x = std::min(area.right() - size.width(), std::max(frame.left(), area.left()));
    const double top = std::max(area.top(), std::min(frame.top(), area.bottom() - h));
    return QRectF(x, top, size.width(), h);
}

QRectF windowFrame(const std::optional<QRectF> &mainVisible)
{
    const QRectF area = mainVisible.value_or(fallbackArea);
    const double h = std::min(area.height() - 40, expandedSize.height());
    const QPointF c = area.center();
    // The bottom edge lies 330 under the centre, so a full-height window is centred.
    return QRectF(c.x() - expandedSize.width() / 2, c.y() + expandedSize.height() / 2 - h, expandedSize.width(), h);
}

QRectF rememberedFrame(const QRectF &frame, bool bar, std::optional<double> fullHeight, bool growsDownward)
{
    if (!bar || !fullHeight)
        return frame;
    const double top = growsDownward ? frame.top() : frame.bottom() - *fullHeight;
    return QRectF(frame.left(), top, frame.width(), *fullHeight);
}

std::optional<Screen> screenMeeting(const QRectF &frame, const QList<Screen> &screens)
{
    for (const Screen &screen : screens) {
        // Tests the available part, where place tests the whole frame, so lying wholly under a
        // dock does not count.
        if (meets(screen.available, frame))
            return screen;
    }
    return std::nullopt;
}

std::optional<double> scrolled(Nudge nudge, double position, double documentHeight, double visibleHeight)
{
    // Zero when the document fits, so Down and Bottom then give the start. With 330 visible of
    // 400, the end is 70 and the step 198, so one Down from 0 stops at 70.
    const double end = std::max(documentHeight - visibleHeight, 0.0);
    const double step = std::max(0.6 * visibleHeight, 80.0);
    switch (nudge) {
    case Nudge::Down:
        return std::min(position + step, end);
    case Nudge::Up:
        return std::max(position - step, 0.0);
    case Nudge::Top:
        return 0.0;
    case Nudge::Bottom:
        return end;
    case Nudge::Next:
    case Nudge::Previous:
        break;
    }
    return std::nullopt;
}

} // namespace BalloonGeometry
