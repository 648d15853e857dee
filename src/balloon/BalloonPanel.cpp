/*
 * Carries out changes to one balloon's window: new heights and sizes are worked out by the
 * geometry functions from the surface's current frame and screen, then set on the surface.
 * Shrinking to the bar runs from timers the panel owns and checks the state again at each step.
 */
#include "balloon/BalloonPanel.h"

#include "balloon/BalloonGeometry.h"
#include "platform/TimerSource.h"

namespace {
constexpr int alphaChangeMs = 160;
constexpr qint64 barStepsMs[] = {0, 50, 150};
} // namespace

BalloonPanel::BalloonPanel(std::unique_ptr<BalloonState> state, std::unique_ptr<BalloonSurface> surface)
    : m_state(std::move(state)), m_surface(std::move(surface))
{
}

BalloonPanel::~BalloonPanel() = default;

void BalloonPanel::setHeight(double h)
{
    if (const auto frame = BalloonGeometry::resized(m_surface->frame(), h, growsDownward, m_surface->availableArea()))
        m_surface->setFrame(*frame, false);
}

void BalloonPanel::fit(QSizeF size)
{
    m_surface->setFrame(BalloonGeometry::fitted(m_surface->frame(), size, m_surface->availableArea()), true);
}

void BalloonPanel::applyMode()
{
    m_surface->applyMode(m_state->mode());
}

void BalloonPanel::shrinkToBar()
{
    // Steps still pending after the bar opened again, or after an earlier one reached 36, end
    // here.
    if (!m_state->bar() || m_surface->frame().height() <= BalloonGeometry::barThreshold)
        return;
    m_surface->layoutNow();
    setHeight(BalloonGeometry::barHeight);
}

void BalloonPanel::animateAlpha(double alpha, bool reduceMotion)
{
    m_surface->setAlpha(alpha, reduceMotion ? 0 : alphaChangeMs);
}

void BalloonPanel::escapePressed()
{
    if (m_state->mode() == BalloonMode::Balloon) {
        // A copy: closing may drop this panel while the call runs.
        if (const auto close = m_state->onClose)
            close();
    } else {
        m_surface->giveUpFocus();
    }
}

void BalloonPanel::scheduleBarSteps(TimerSource &timers)
{
    // Dropping the old timers first leaves one set of steps. Their callbacks hold a bare this, so
    // the panel must own them.
    m_barSteps.clear();
    for (const qint64 due : barStepsMs) {
        auto step = timers.makeTimer([this] { shrinkToBar(); });
        step->start(due, false);
        m_barSteps.push_back(std::move(step));
    }
}
