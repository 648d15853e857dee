#pragma once

#include "balloon/BalloonState.h"
#include "balloon/BalloonSurface.h"

#include <QSizeF>

#include <memory>
#include <optional>
#include <vector>

class Timer;
class TimerSource;

// One balloon: its shared state, its window and the facts about how it stands on
// screen. The window is made for the state by the controller's factory.
class BalloonPanel
{
public:
    BalloonPanel(std::unique_ptr<BalloonState> state, std::unique_ptr<BalloonSurface> surface);
    ~BalloonPanel();
    BalloonPanel(const BalloonPanel &) = delete;
    BalloonPanel &operator=(const BalloonPanel &) = delete;

    BalloonState &state() { return *m_state; }
    const BalloonState &state() const { return *m_state; }
    BalloonSurface &surface() { return *m_surface; }
    const BalloonSurface &surface() const { return *m_surface; }

    // True when the balloon hangs below its anchor: height changes keep its top edge.
    bool growsDownward = true;
    bool isFaded = false;
    // A faded balloon shown again for a moment because the pointer rests on it.
    bool peeking = false;
    // The height to return to when a bar opens again.
    std::optional<double> fullHeight;

    // Changes the height, keeping the top edge (hanging below) or the bottom edge.
    void setHeight(double h);
    // Sizes an expanded balloon inside its screen.
    void fit(QSizeF size);
    void applyMode();
    // One of the steps that shrink a balloon to a bar; nothing once the bar opened again.
    void shrinkToBar();
    void animateAlpha(double alpha, bool reduceMotion);

    // A press, key or scroll inside the window: a peek ends for good.
    void userInteracted() { peeking = false; }
    // Esc inside the window: a balloon closes; pinned and window balloons let go of the keyboard.
    void escapePressed();

    // Keeps the delayed bar steps alive as long as the panel (they die with it).
    void scheduleBarSteps(TimerSource &timers);

private:
    std::unique_ptr<BalloonState> m_state;
    std::unique_ptr<BalloonSurface> m_surface;
    std::vector<std::unique_ptr<Timer>> m_barSteps;
};
