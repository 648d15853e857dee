#include "balloon/ui/Balloons.h"

#include "balloon/BalloonController.h"
#include "balloon/CaptureHiding.h"
#include "balloon/ui/BalloonView.h"
#include "balloon/ui/BalloonWarmUp.h"
#include "balloon/ui/BalloonWindow.h"
#include "balloon/ui/DesktopBalloonEnvironment.h"
#include "core/Nudge.h"
#include "platform/CompositingWatch.h"
#include "platform/Log.h"

Balloons::Balloons(TimerSource &timers, const Clock &clock, QObject *parent)
    : QObject(parent), m_timers(timers), m_clock(clock)
{
}

Balloons::~Balloons()
{
    // Windows first: their views hold the host and the environment.
    m_controller.reset();
}

void Balloons::attach(CardStore &store, MemoryIndex &memory, BalloonHost host)
{
    m_controller.reset();
    m_host = std::move(host);
    m_host.openAsWindow = [this](const QUuid &card) { openAsWindow(card); };
    m_environment = std::make_unique<DesktopBalloonEnvironment>(store, m_host);
    auto makeSurface = [this, &store, &memory](BalloonState &state) -> std::unique_ptr<BalloonSurface> {
        auto window = std::make_unique<BalloonWindow>(state);
        auto *view = new BalloonView(state, store, memory, m_host, m_timers, m_clock);
        window->setView(view, view->answerArea());
        QObject::connect(view, &BalloonView::keyboardWanted, window.get(), &BalloonWindow::takeKeyboard);
        CaptureHiding::registerWindow(window.get());
        return window;
    };
    m_controller = std::make_unique<BalloonController>(*m_environment, makeSurface, m_timers, m_clock);
    // A compositing manager that comes or goes while a balloon is faded changes how it shows.
    connect(&CompositingWatch::shared(), &CompositingWatch::changed, m_controller.get(),
            &BalloonController::followTranslucency);
}

void Balloons::detach()
{
    m_controller.reset();
    m_environment.reset();
}

BalloonView *Balloons::currentView() const
{
    if (!m_controller || !m_controller->current())
        return nullptr;
    auto *window = dynamic_cast<BalloonWindow *>(&m_controller->current()->surface());
    return window ? window->findChild<BalloonView *>() : nullptr;
}

void Balloons::show(const QUuid &card, const std::optional<QUuid> &turn, const std::optional<QRectF> &anchor)
{
    if (!m_controller) {
        appLogger().info(QStringLiteral("balloon asked for before the balloons were attached: not shown"));
        return;
    }
    m_controller->show(card, turn, anchor);
}

void Balloons::prepare()
{
    BalloonWarmUp::run();
}

void Balloons::prepareForSelection()
{
    BalloonWarmUp::warmFonts();
}

bool Balloons::hasCurrent() const
{
    return m_controller && m_controller->current();
}

bool Balloons::isCurrentFaded() const
{
    return hasCurrent() && m_controller->current()->isFaded;
}

void Balloons::closeCurrent()
{
    if (m_controller)
        m_controller->closeCurrent();
}

void Balloons::forget(const QList<QUuid> &cards)
{
    if (m_controller)
        m_controller->forget(cards);
}

void Balloons::closeAll()
{
    if (m_controller)
        m_controller->closeAll();
}

void Balloons::clickedElsewhere()
{
    if (m_controller)
        m_controller->clickedElsewhere();
}

void Balloons::toggle()
{
    if (m_controller)
        m_controller->toggle();
}

void Balloons::scroll(int direction)
{
    // Only the four scrolling nudges move the balloon.
    if (m_controller && direction >= Nudge::Down && direction <= Nudge::Bottom)
        m_controller->scroll(Nudge(Nudge::Value(direction)));
}

void Balloons::unfade(bool peek)
{
    if (!m_controller || !m_controller->current())
        return;
    m_controller->unfade(m_controller->current(), peek);
}

void Balloons::openAsWindow(const QUuid &card)
{
    if (m_controller)
        m_controller->openAsWindow(card);
}

void Balloons::applyCaptureHiding(bool hidden)
{
    CaptureHiding::apply(hidden);
}
