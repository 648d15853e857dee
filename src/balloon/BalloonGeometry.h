#pragma once

#include "core/Nudge.h"

#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSizeF>

#include <optional>

// The balloon's sizes and positions as pure functions. Everything is in Qt's
// desktop coordinates: logical pixels from the top left of the virtual desktop,
// y growing downward, so "below the selection" means a larger y.
namespace BalloonGeometry {

inline constexpr double width = 384;
inline constexpr double firstHeight = 150;
inline constexpr double gap = 8;           // between the selection and the balloon
inline constexpr double areaInset = 10;    // kept free along the screen's edges
inline constexpr double roomEnoughBelow = 300;
inline constexpr double minHeight = 96;
inline constexpr double maxContentHeight = 330;
inline constexpr double heightTolerance = 0.5;
inline constexpr double screenMargin = 6;  // kept to the visible edges when resizing
inline constexpr double barHeight = 36;
inline constexpr double barThreshold = 36.5;
inline constexpr QSizeF expandedSize{560, 660};
inline constexpr QSizeF windowMinimumSize{380, 300};
inline constexpr QRectF fallbackArea{0, 0, 1440, 900};

// One screen: its whole geometry and the part free of panels and docks.
struct Screen
{
    QRectF frame;
    QRectF available;

    friend bool operator==(const Screen &, const Screen &) = default;
};

struct Placement
{
    QRectF frame;
    bool growsDownward = true;

    friend bool operator==(const Placement &, const Placement &) = default;
};

// The screen the user works on: the one under the pointer, the primary (the
// first of screens) when the pointer is on none, none without screens.
std::optional<Screen> mainScreen(QPointF pointer, const QList<Screen> &screens);

// Where a new balloon opens: beside the anchor (the selection's bounds), or
// beside the pointer when there is none. screens are in the system's order, the
// primary first; the main screen (mainScreen) stands in when no screen meets the anchor.
Placement place(const std::optional<QRectF> &anchor, QPointF pointer, const QList<Screen> &screens);

// The stand-in for a missing anchor: a 1 x 12 rectangle whose top is 6 above the pointer.
QRectF pointerAnchor(QPointF pointer);

// The balloon's height for its fixed parts and its scrolling content.
double heightFor(double chrome, double content);

// The frame after asking for height h, or none when the change is too small to
// matter. A balloon hanging below its anchor keeps its top edge, one standing
// above keeps its bottom edge; with a screen, it stays 6 inside its visible edges
// (the top wins when it is taller than the screen).
std::optional<QRectF> resized(const QRectF &frame, double h, bool growsDownward,
                              const std::optional<QRectF> &visible);

// The frame of a balloon expanded to size, kept inside the visible area inset by
// 10 (the whole fallback area without a screen); the top wins over the bottom.
QRectF fitted(const QRectF &frame, QSizeF size, const std::optional<QRectF> &visible);

// The frame of a card opened straight as a window, centred in the main screen's
// available area (the fallback area without one).
QRectF windowFrame(const std::optional<QRectF> &mainVisible);

// The frame remembered for a closed balloon: a bar is remembered at its full height.
QRectF rememberedFrame(const QRectF &frame, bool bar, std::optional<double> fullHeight, bool growsDownward);

// The first screen whose available area meets frame, if any.
std::optional<Screen> screenMeeting(const QRectF &frame, const QList<Screen> &screens);

// The scroll position after one keyboard step, or none when the nudge does not scroll.
std::optional<double> scrolled(Nudge nudge, double position, double documentHeight, double visibleHeight);

} // namespace BalloonGeometry
