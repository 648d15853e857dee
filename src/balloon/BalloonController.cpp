#include "balloon/BalloonController.h"

#include "balloon/BalloonGeometry.h"
#include "platform/Clock.h"
#include "platform/TimerSource.h"

#include <algorithm>

namespace {
constexpr int fadeInMs = 140;
constexpr int scrollMs = 200;
constexpr qint64 watchIntervalMs = 100;
} // namespace

using namespace BalloonGeometry;

BalloonController::BalloonController(BalloonEnvironment &environment, SurfaceFactory makeSurface,
                                     TimerSource &timers, const Clock &clock, QObject *parent)
    : QObject(parent), m_env(environment), m_makeSurface(std::move(makeSurface)), m_timers(timers), m_clock(clock)
{
    m_reaper = m_timers.makeTimer([this] { m_retired.clear(); });
    // Owned here, so it dies with the controller and never ticks for a dead one.
    m_watch = m_timers.makeTimer([this] { tick(); });
}

BalloonController::~BalloonController()
{
    m_watch.reset();
    m_reaper.reset();
}

BalloonPanel *BalloonController::kept(const QUuid &cardID) const
{
    for (const auto &[id, panel] : m_kept) {
        if (id == cardID)
            return panel.get();
    }
    return nullptr;
}

BalloonController::PanelPtr BalloonController::find(BalloonPanel *panel) const
{
    if (m_current.get() == panel)
        return m_current;
    for (const auto &entry : m_kept) {
        if (entry.second.get() == panel)
            return entry.second;
    }
    return nullptr;
}

BalloonController::PanelPtr BalloonController::makePanel(const QUuid &cardID)
{
    auto state = std::make_unique<BalloonState>(cardID);
    BalloonState &stateRef = *state;
    auto surface = m_makeSurface(stateRef);
    auto panel = std::make_shared<BalloonPanel>(std::move(state), std::move(surface));

    // The buttons hold the controller and the panel weakly.
    const QPointer<BalloonController> self(this);
    const std::weak_ptr<BalloonPanel> weak = panel;
    const auto withBoth = [self, weak](auto step) {
        return [self, weak, step] {
            if (const PanelPtr p = weak.lock(); p && self)
                (self.data()->*step)(p.get());
        };
    };
    stateRef.onClose = withBoth(&BalloonController::closePanel);
    stateRef.onPin = withBoth(&BalloonController::togglePin);
    stateRef.onExpand = withBoth(&BalloonController::toggleExpand);
    BalloonSurface &surfaceRef = panel->surface();
    surfaceRef.onInteraction = [weak] {
        if (const PanelPtr p = weak.lock())
            p->userInteracted();
    };
    surfaceRef.onEscape = [weak] {
        if (const PanelPtr p = weak.lock())
            p->escapePressed();
    };
    stateRef.onMeasure = [self, weak](double chrome, double content) {
        if (const PanelPtr p = weak.lock(); p && self)
            self->measure(p.get(), chrome, content);
    };
    return panel;
}

void BalloonController::show(const QUuid &cardID, const std::optional<QUuid> &fromTurn,
                             const std::optional<QRectF> &anchor)
{
    if (!m_env.showAnswers())
        return;
    closeCurrent();

    PanelPtr panel = makePanel(cardID);
    panel->state().fromTurn = fromTurn;
    m_current = panel;

    const Placement placement = place(anchor, m_env.pointerPosition(), m_env.screens());
    panel->growsDownward = placement.growsDownward;
    BalloonSurface &surface = panel->surface();
    surface.setFrame(placement.frame, false);
    surface.setAlpha(0, 0);
    surface.showWithoutFocus();
    // The fade-in is short enough to keep even when motion is reduced.
    surface.setAlpha(1, fadeInMs);
}

void BalloonController::measure(BalloonPanel *panel, double chrome, double content)
{
    if (panel->state().mode() == BalloonMode::Window)
        return;
    const double h = heightFor(chrome, content);
    if (panel->state().bar())
        panel->fullHeight = h;
    else
        panel->setHeight(h);
}

void BalloonController::rememberClosed(const BalloonPanel &panel)
{
    if (panel.state().mode() != BalloonMode::Balloon)
        return;
    const QRectF frame = rememberedFrame(panel.surface().frame(), panel.state().bar(), panel.fullHeight,
                                         panel.growsDownward);
    m_last = Closed{panel.state().cardID(), panel.state().fromTurn, frame, panel.growsDownward};
}

void BalloonController::dismiss(PanelPtr panel)
{
    if (!panel)
        return;
    panel->surface().hide();
    m_retired.push_back(std::move(panel));
    m_reaper->start(0, false);
}

void BalloonController::closeCurrent()
{
    if (!m_current)
        return;
    PanelPtr panel = std::move(m_current);
    m_current.reset();
    rememberClosed(*panel);
    dismiss(std::move(panel));
    stopWatch();
}

void BalloonController::closePanel(BalloonPanel *raw)
{
    PanelPtr panel = find(raw);
    if (!panel)
        return;
    if (m_current == panel) {
        m_current.reset();
        rememberClosed(*panel);
        stopWatch();
    }
    std::erase_if(m_kept, [&](const auto &entry) { return entry.second == panel; });
    dismiss(std::move(panel));
}

void BalloonController::forget(const QList<QUuid> &cardIDs)
{
    for (const QUuid &id : cardIDs) {
        if (m_current && m_current->state().cardID() == id)
            closeCurrent();
        for (auto it = m_kept.begin(); it != m_kept.end();) {
            if (it->first == id) {
                dismiss(std::move(it->second));
                it = m_kept.erase(it);
            } else {
                ++it;
            }
        }
        if (m_last && m_last->cardID == id)
            m_last.reset();
    }
}

void BalloonController::closeAll()
{
    closeCurrent();
    auto kept = std::move(m_kept);
    m_kept.clear();
    for (auto &entry : kept)
        dismiss(std::move(entry.second));
}

void BalloonController::startWatch()
{
    if (m_watch->isActive())
        return;
    m_watch->start(watchIntervalMs, true);
}

void BalloonController::stopWatch()
{
    m_watch->stop();
    m_fadedAt.reset();
    m_hoverSince.reset();
    m_leftAt.reset();
}

double BalloonController::elapsedSince(qint64 ms) const
{
    return double(m_clock.monotonicMs() - ms) / 1000.0;
}

void BalloonController::fade(BalloonPanel *panel)
{
    if (panel->isFaded || panel->state().mode() != BalloonMode::Balloon)
        return;
    panel->isFaded = true;
    panel->peeking = false;
    panel->surface().setClickThrough(true);
    m_fadedAt = m_clock.monotonicMs();
    m_hoverSince.reset();
    m_leftAt.reset();

    double alpha = 0;
    if (fadesAsBar()) {
        panel->fullHeight = panel->surface().frame().height();
        panel->state().setBar(true);
        panel->scheduleBarSteps(m_timers);
        alpha = m_env.tuning(BalloonTuning::BarOpacity);
    } else {
        alpha = m_env.tuning(BalloonTuning::FadeOpacity);
    }
    panel->animateAlpha(alpha, m_env.reduceMotion());
    startWatch();
}

bool BalloonController::fadesAsBar() const
{
    // Without a compositing manager the opacity does not show: a faded balloon
    // would look active while it lets every click through, so it becomes the bar.
    return m_env.clickElsewhere() == AppSettings::ClickElsewhere(AppSettings::ClickElsewhere::Bar)
        || !m_env.translucencyShows();
}

void BalloonController::followTranslucency()
{
    if (!m_current || !m_current->isFaded)
        return;
    BalloonPanel *panel = m_current.get();
    const bool asBar = fadesAsBar();
    if (asBar == panel->state().bar())
        return;
    // Still faded, and still for the rest of its lifetime.
    double alpha = 0;
    if (asBar) {
        panel->fullHeight = panel->surface().frame().height();
        panel->state().setBar(true);
        panel->scheduleBarSteps(m_timers);
        alpha = m_env.tuning(BalloonTuning::BarOpacity);
    } else {
        panel->state().setBar(false);
        panel->setHeight(panel->fullHeight.value_or(firstHeight));
        panel->fullHeight.reset();
        alpha = m_env.tuning(BalloonTuning::FadeOpacity);
    }
    panel->animateAlpha(alpha, m_env.reduceMotion());
}

void BalloonController::unfade(BalloonPanel *panel, bool peek)
{
    if (!panel->isFaded)
        return;
    panel->isFaded = false;
    panel->peeking = peek;
    panel->surface().setClickThrough(false);
    m_fadedAt.reset();
    m_hoverSince.reset();
    m_leftAt.reset();
    if (panel->state().bar()) {
        panel->state().setBar(false);
        panel->setHeight(panel->fullHeight.value_or(firstHeight));
        panel->fullHeight.reset();
    }
    panel->animateAlpha(1, m_env.reduceMotion());
    if (!peek)
        stopWatch();
}

void BalloonController::unfadeCurrent()
{
    if (m_current && m_current->isFaded)
        unfade(m_current.get(), false);
}

void BalloonController::tick()
{
    if (!m_current || (!m_current->isFaded && !m_current->peeking)) {
        stopWatch();
        return;
    }
    BalloonPanel *panel = m_current.get();
    const qint64 now = m_clock.monotonicMs();
    const bool inside = panel->surface().frame().contains(m_env.pointerPosition());

    if (panel->isFaded) {
        if (m_fadedAt && elapsedSince(*m_fadedAt) >= m_env.tuning(BalloonTuning::FadeLifetime)) {
            closeCurrent();
            return;
        }
        if (!inside || m_env.anyButtonPressed()) {
            m_hoverSince.reset();
            return;
        }
        if (!m_hoverSince) {
            m_hoverSince = now;
            return;
        }
        if (elapsedSince(*m_hoverSince) >= m_env.tuning(BalloonTuning::HoverDelay))
            unfade(panel, true);
        return;
    }

    // Peeking.
    if (inside || panel->surface().hasKeyboardFocus()) {
        m_leftAt.reset();
        return;
    }
    if (!m_leftAt) {
        m_leftAt = now;
        return;
    }
    if (elapsedSince(*m_leftAt) >= m_env.tuning(BalloonTuning::LeaveDelay))
        fade(panel);
}

void BalloonController::clickedElsewhere()
{
    if (!m_current)
        return;
    if (m_env.clickElsewhere() == AppSettings::ClickElsewhere(AppSettings::ClickElsewhere::Close))
        closeCurrent();
    else
        fade(m_current.get());
}

void BalloonController::toggle()
{
    if (!m_current) {
        reopenLast();
        return;
    }
    if (m_current->isFaded)
        unfade(m_current.get(), false);
    else if (m_env.clickElsewhere() == AppSettings::ClickElsewhere(AppSettings::ClickElsewhere::Close))
        closeCurrent();
    else
        fade(m_current.get());
}

void BalloonController::reopenLast()
{
    if (!m_env.showAnswers() || !m_last || !m_env.cardExists(m_last->cardID) || kept(m_last->cardID))
        return;
    const Closed last = *m_last;
    if (!screenMeeting(last.frame, m_env.screens())) {
        // Its screen is gone: open at the pointer instead.
        show(last.cardID, last.fromTurn, std::nullopt);
        return;
    }
    PanelPtr panel = makePanel(last.cardID);
    panel->state().fromTurn = last.fromTurn;
    panel->growsDownward = last.growsDownward;
    m_current = panel;
    BalloonSurface &surface = panel->surface();
    surface.setFrame(last.frame, false);
    surface.setAlpha(0, 0);
    surface.showWithoutFocus();
    panel->animateAlpha(1, m_env.reduceMotion());
}

void BalloonController::keep(const PanelPtr &panel)
{
    if (m_current == panel) {
        m_current.reset();
        panel->peeking = false;
        stopWatch();
    }
    const QUuid id = panel->state().cardID();
    for (auto &entry : m_kept) {
        if (entry.first == id) {
            if (entry.second != panel) {
                dismiss(std::move(entry.second));
                entry.second = panel;
            }
            return;
        }
    }
    m_kept.emplace_back(id, panel);
}

void BalloonController::togglePin(BalloonPanel *raw)
{
    const PanelPtr panel = find(raw);
    if (!panel)
        return;
    if (panel->state().mode() == BalloonMode::Pinned) {
        std::erase_if(m_kept, [&](const auto &entry) { return entry.second == panel; });
        if (m_current != panel) {
            closeCurrent();
            m_current = panel;
        }
        panel->state().setMode(BalloonMode::Balloon);
    } else {
        keep(panel);
        panel->state().setMode(BalloonMode::Pinned);
    }
    panel->applyMode();
}

void BalloonController::toggleExpand(BalloonPanel *raw)
{
    const PanelPtr panel = find(raw);
    if (!panel)
        return;
    keep(panel);
    const bool wasWindow = panel->state().mode() == BalloonMode::Window;
    panel->state().setMode(wasWindow ? BalloonMode::Pinned : BalloonMode::Window);
    panel->applyMode();
    if (!wasWindow)
        panel->fit(expandedSize);
}

void BalloonController::openAsWindow(const QUuid &cardID)
{
    if (!m_env.showAnswers())
        return;
    if (BalloonPanel *existing = kept(cardID)) {
        existing->surface().showWithoutFocus();
        return;
    }
    if (m_current && m_current->state().cardID() == cardID)
        closeCurrent();

    PanelPtr panel = makePanel(cardID);
    m_kept.emplace_back(cardID, panel);
    panel->state().setMode(BalloonMode::Window);
    panel->applyMode();

    const std::optional<Screen> main = mainScreen(m_env.pointerPosition(), m_env.screens());
    panel->surface().setFrame(windowFrame(main ? std::optional<QRectF>(main->available) : std::nullopt), false);
    panel->surface().setAlpha(1, 0);
    panel->surface().showWithoutFocus();
}

void BalloonController::scroll(Nudge nudge)
{
    BalloonPanel *panel = nullptr;
    if (m_current) {
        panel = m_current.get();
        if (panel->isFaded)
            unfade(panel, false);
    } else if (m_kept.size() == 1) {
        panel = m_kept.front().second.get();
    } else {
        for (const auto &entry : m_kept) {
            if (entry.second->surface().hasKeyboardFocus()) {
                panel = entry.second.get();
                break;
            }
        }
    }
    if (!panel)
        return;
    // The balloon's own answer area, not whichever scroller inside it is tallest:
    // a wide code block's sideways scroller never moves the answer.
    const auto where = panel->surface().answerScroll();
    if (!where)
        return;
    if (const auto to = scrolled(nudge, where->position, where->documentHeight, where->visibleHeight))
        panel->surface().scrollAnswerTo(*to, scrollMs);
}
