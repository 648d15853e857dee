#pragma once

#include "balloon/BalloonState.h"

#include <QRectF>

#include <functional>
#include <optional>

// What the balloon's logic needs of the window that shows one balloon. The real
// one is a frameless tool window; tests use a recording fake.
class BalloonSurface
{
public:
    virtual ~BalloonSurface() = default;

    virtual QRectF frame() const = 0;
    virtual void setFrame(const QRectF &frame, bool animated) = 0;
    // Moves the opacity to alpha over durationMs (at once for 0).
    virtual void setAlpha(double alpha, int durationMs) = 0;
    // Brings the window to the front without taking focus from anyone.
    virtual void showWithoutFocus() = 0;
    virtual void hide() = 0;
    // Lets clicks and scrolling pass to whatever lies under the window.
    virtual void setClickThrough(bool through) = 0;
    virtual bool hasKeyboardFocus() const = 0;
    // Gives up the keyboard and stays on screen.
    virtual void giveUpFocus() = 0;
    // Window level, resizing and minimum size for a mode.
    virtual void applyMode(BalloonMode mode) = 0;
    // The available area of the screen the window is on, else of the primary screen.
    virtual std::optional<QRectF> availableArea() const = 0;
    // Lays the view out at once, before a resize that must not wait for it.
    virtual void layoutNow() = 0;

    struct ScrollPosition
    {
        double position = 0;
        double documentHeight = 0;
        double visibleHeight = 0;
    };
    // Where the balloon's own answer area stands, none when it has none.
    virtual std::optional<ScrollPosition> answerScroll() const = 0;
    virtual void scrollAnswerTo(double position, int durationMs) = 0;

    // Set by the balloon's logic: a press, key or scroll inside the window, and Esc
    // that nothing inside the window took.
    std::function<void()> onInteraction;
    std::function<void()> onEscape;
};
