#include "capture/SelectionWatcher.h"

#include "platform/Log.h"

#include <QLineF>

namespace {

std::optional<bool> combineCursors(std::optional<bool> down, std::optional<bool> up)
{
    if (down == true || up == true)
        return true;
    if (!down || !up)
        return std::nullopt;
    return false;
}

} // namespace

SelectionWatcher::SelectionWatcher(InputMonitor &input, Pasteboard &pasteboard, TimerSource &timers,
                                   const Clock &clock, QObject *parent)
    : QObject(parent)
    , m_input(input)
    , m_pasteboard(pasteboard)
    , m_doubleTap(clock)
    , m_downClipboard(pasteboard.changeCount())
{
    m_pending = timers.makeTimer([this] { report(m_pendingTrigger); });
    // Every press is reported shortly after it, even while the button is still held.
    m_pressProbe = timers.makeTimer([this] { report({Trigger::Kind::Press, std::nullopt, m_pasteboard.changeCount()}); });
}

SelectionWatcher::~SelectionWatcher()
{
    stop();
}

void SelectionWatcher::setDoubleTapModifier(std::optional<InputMonitor::Modifiers> modifier)
{
    m_doubleTap.setDoubleTapModifier(modifier);
}

void SelectionWatcher::start()
{
    if (isRunning())
        return;
    if (!m_input.isRunning() && !m_input.start()) {
        static bool said = false;
        if (!std::exchange(said, true))
            appLogger().error(QStringLiteral("selection watcher: the desktop's mouse and keys cannot be watched"));
        return;
    }
    m_monitors = {
        connect(&m_input, &InputMonitor::leftButtonPressed, this, &SelectionWatcher::handleMouseDown),
        connect(&m_input, &InputMonitor::leftButtonReleased, this, &SelectionWatcher::handleMouseUp),
        connect(&m_input, &InputMonitor::keyPressed, this, &SelectionWatcher::handleKeyDown),
        connect(&m_input, &InputMonitor::modifiersChanged, this, &SelectionWatcher::handleFlagsChanged),
        connect(&m_input, &InputMonitor::scrolled, this, &SelectionWatcher::handleScroll),
    };
}

void SelectionWatcher::stop()
{
    for (const QMetaObject::Connection &monitor : std::as_const(m_monitors))
        disconnect(monitor);
    if (!m_monitors.isEmpty())
        m_input.stop();
    m_monitors.clear();
    m_pending->stop();
    m_pressProbe->stop();
}

void SelectionWatcher::report(const Trigger &trigger)
{
    if (onTrigger)
        onTrigger(trigger);
}

void SelectionWatcher::handleMouseDown(const InputMonitor::ButtonEvent &event)
{
    m_doubleTap.interrupt();
    m_pending->stop();
    m_downPoint = event.position;
    m_downTextCursor = m_input.textCursorShown();
    m_downClipboard = m_pasteboard.changeCount();
    m_pressProbe->start(pressDelayMs, false);
}

void SelectionWatcher::handleMouseUp(const InputMonitor::ButtonEvent &event)
{
    const std::optional<bool> upTextCursor = m_input.textCursorShown();
    m_pending->stop();
    const double distance = QLineF(m_downPoint, event.position).length();
    const bool moved = distance > clickSlop;
    // A plain double click waits longer, so a third click can still make it a triple.
    const qint64 delay = event.clickCount == 2 && !moved ? doubleClickSettleDelayMs : settleDelayMs;
    const bool shift = event.modifiers.testFlag(InputMonitor::Modifier::Shift);
    m_pendingTrigger = {event.clickCount >= 2 || moved || shift ? Trigger::Kind::Gesture : Trigger::Kind::Click,
                        combineCursors(m_downTextCursor, upTextCursor), m_downClipboard};
    m_pending->start(delay, false);
}

void SelectionWatcher::handleKeyDown(const InputMonitor::KeyEvent &event)
{
    m_doubleTap.interrupt();
    if (onActivity)
        onActivity(Activity::key(event.keyCode, event.keySym));
}

void SelectionWatcher::handleScroll()
{
    if (onActivity)
        onActivity(Activity::scroll());
}

void SelectionWatcher::handleFlagsChanged(InputMonitor::Modifiers held)
{
    const InputMonitor::Modifiers counted = held
        & (InputMonitor::Modifier::Shift | InputMonitor::Modifier::Control | InputMonitor::Modifier::Alt
           | InputMonitor::Modifier::Super);
    if (m_doubleTap.modifiersChanged(counted) && onDoubleTap)
        onDoubleTap();
}
