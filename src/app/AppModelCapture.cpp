// The capture switch, the pending selection's cancel, the hot keys that exist
// only while a setting asks for them, and the selection road's entry points.
#include "app/AppModel.h"

#include "app/SelectionRoad.h"
#include "app/Startup.h"
#include "app/services/BalloonService.h"
#include "app/services/ClipboardWatcherService.h"
#include "app/services/HotKeyService.h"
#include "app/services/LinkService.h"
#include "app/services/SelectionWatcherService.h"
#include "app/services/SendBubbleService.h"
#include "core/Nudge.h"
#include "platform/HotKeyGrabber.h"
#include "platform/Log.h"
#include "platform/Timer.h"

#include <QCoreApplication>
#include <QPointer>

void AppModel::updateCapture()
{
    SelectionWatcherService &watcher = m_services.watcher;
    const bool wanted = m_capturing && m_accessibilityGranted;
    if (wanted) {
        if (!watcher.isRunning())
            watcher.start();
        // Without an X11 display nothing can be watched: say so once, not silently.
        if (!watcher.isRunning() && !m_captureProblem) {
            appLogger().error(QStringLiteral("selections cannot be watched: no X11 display"));
            m_captureProblem = QCoreApplication::translate(
                "Brindlark", "Brindlark cannot watch selections here: it needs an X11 desktop session.");
            announce(&AppModel::captureProblemChanged);
        } else if (watcher.isRunning() && m_captureProblem) {
            m_captureProblem.reset();
            announce(&AppModel::captureProblemChanged);
        }
    } else {
        if (watcher.isRunning())
            watcher.stop();
        cancelPending();
    }

    ClipboardWatcherService &clipboard = m_services.clipboard;
    if (m_capturing && m_sendCopies) {
        const bool allowed = clipboardWatchAllowed();
        clipboard.setWantsEveryCopy(allowed);
        if (allowed) {
            clipboard.start();
            return;
        }
    }
    clipboard.setWantsEveryCopy(false);
    if (clipboard.isRunning())
        clipboard.stop();
}

void AppModel::cancelPending(const std::optional<QString> &reason)
{
    if (!m_pending && !m_services.bubble.isShown())
        return;
    m_pending.reset();
    m_settleTimer.reset();
    m_services.bubble.dismiss();
    if (reason)
        appLogger().info(QStringLiteral("selection not sent: %1"), {Logger::pub(*reason)});
}

void AppModel::setPending(const std::optional<Pending> &pending, std::unique_ptr<Timer> settle)
{
    m_pending = pending;
    m_settleTimer = std::move(settle);
}

void AppModel::registerNewChatHotKey()
{
    m_services.hotKeys.unregister({newChatHotKey});
    announceHotKeys();
    // With a card per selection there is no chat to end.
    if (m_chatPerSelection)
        return;
    QPointer<AppModel> self(this);
    m_services.hotKeys.registerKey(newChatHotKey, Qt::Key_N, HotKeyModifier::Control | HotKeyModifier::Option, false,
                                   [self] {
                                       if (self)
                                           self->newChat();
                                   });
}

void AppModel::registerScrollHotKeys()
{
    m_services.hotKeys.unregister(QList<quint32>(std::begin(scrollHotKeys), std::end(scrollHotKeys)));
    m_hotKeysRegistered = true;
    announceHotKeys();
    quint32 modifiers = 0;
    switch (m_scrollKeys) {
    case ScrollKeys::ControlOption:
        modifiers = HotKeyModifier::Control | HotKeyModifier::Option;
        break;
    case ScrollKeys::ControlCommand:
        modifiers = HotKeyModifier::Control | HotKeyModifier::Command;
        break;
    case ScrollKeys::ControlOptionShift:
        modifiers = HotKeyModifier::Control | HotKeyModifier::Option | HotKeyModifier::Shift;
        break;
    case ScrollKeys::Off:
        return;
    }
    struct Arrow
    {
        quint32 id;
        int key;
        bool repeats;
        Nudge direction;
    };
    const Arrow arrows[] = {
        {scrollHotKeys[0], Qt::Key_Down, true, Nudge::Down},
        {scrollHotKeys[1], Qt::Key_Up, true, Nudge::Up},
        {scrollHotKeys[2], Qt::Key_Right, false, Nudge::Next},
        {scrollHotKeys[3], Qt::Key_Left, false, Nudge::Previous},
    };
    QPointer<AppModel> self(this);
    for (const Arrow &arrow : arrows) {
        const int direction = int(Nudge::Value(arrow.direction));
        m_services.hotKeys.registerKey(arrow.id, arrow.key, modifiers, arrow.repeats, [self, direction] {
            if (self)
                self->nudge(direction);
        });
    }
}

void AppModel::announceHotKeys()
{
    // The registrations of one pass (start-up registers several keys in a row) end
    // before the event loop runs again: one signal then covers all of them.
    if (m_hotKeysAnnouncePending)
        return;
    m_hotKeysAnnouncePending = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_hotKeysAnnouncePending = false;
            Q_EMIT hotKeysChanged();
        },
        Qt::QueuedConnection);
}

QStringList AppModel::refusedHotKeys() const
{
    if (!m_hotKeysRegistered)
        return {};
    const HotKeyService &keys = m_services.hotKeys;
    const auto refused = [&keys](quint32 id) { return !keys.isRegistered(id); };
    QStringList chords;
    if (refused(Startup::sendHotKey))
        chords << QStringLiteral("⌃⌥G");
    if (refused(Startup::captureHotKey))
        chords << QStringLiteral("⌃⌥⇧G");
    if (refused(Startup::modeHotKey))
        chords << QStringLiteral("⌃⌥M");
    if (refused(Startup::tellHotKey))
        chords << QStringLiteral("⌃⌥T");
    if (m_scrollKeys != ScrollKeys::Off) {
        const QString chord = m_scrollKeys.chord();
        if (refused(scrollHotKeys[0]) || refused(scrollHotKeys[1]))
            chords << chord + QStringLiteral("↑↓");
        if (refused(scrollHotKeys[2]) || refused(scrollHotKeys[3]))
            chords << chord + QStringLiteral("←→");
    }
    if (!m_chatPerSelection && refused(newChatHotKey))
        chords << QStringLiteral("⌃⌥N");
    if (refused(Startup::balloonHotKey))
        chords << QStringLiteral("⌃⌥B");
    return chords;
}

void AppModel::nudge(int direction)
{
    if (direction < int(Nudge::Down) || direction > int(Nudge::Previous))
        return;
    m_services.link.broadcast(MacMessage::Nudge{Nudge(Nudge::Value(direction))});
    m_services.balloons.scroll(direction);
}

void AppModel::newChat()
{
    if (m_chatPerSelection)
        return;
    m_currentChatID.reset();
    if (m_services.balloons.hasCurrent())
        m_services.balloons.closeCurrent();
    m_services.link.broadcast(
        MacMessage::Notice{QCoreApplication::translate("Brindlark", "New chat. Your next selection starts it.")});
    appLogger().info(QStringLiteral("new chat asked for"));
}

void AppModel::applyDoubleTapModifier()
{
    std::optional<InputMonitor::Modifiers> modifier;
    switch (m_sendKey) {
    case SendKey::Hotkey:
        break;
    case SendKey::DoubleOption:
        modifier = InputMonitor::Modifier::Alt;
        break;
    case SendKey::DoubleCommand:
        modifier = InputMonitor::Modifier::Super;
        break;
    case SendKey::DoubleControl:
        modifier = InputMonitor::Modifier::Control;
        break;
    }
    m_services.watcher.setDoubleTapModifier(modifier);
}

void AppModel::handleTrigger(const SelectionWatcher::Trigger &trigger)
{
    m_selectionRoad->handleTrigger(trigger);
}

void AppModel::handleActivity(const SelectionWatcher::Activity &activity)
{
    m_selectionRoad->handleActivity(activity);
}

void AppModel::handleClipboardCopy(const QString &copied)
{
    m_selectionRoad->handleClipboardCopy(copied);
}

void AppModel::readSelectionNow()
{
    m_selectionRoad->readSelectionNow();
}

void AppModel::confirmPending()
{
    m_selectionRoad->confirmPending();
}

void AppModel::sendBubbleTimeout()
{
    m_selectionRoad->sendBubbleTimeout();
}

bool AppModel::appRuleAllows(const std::optional<QString> &bundleID) const
{
    return m_selectionRoad->appRuleAllows(bundleID);
}

std::optional<QString> AppModel::refusalReason(const QString &text, bool editable) const
{
    return m_selectionRoad->refusalReason(text, editable);
}

void AppModel::capture(const QString &text, const std::optional<FrontmostApp::Info> &app, CardSource::Kind kind,
                       const QString &route, const std::optional<QRectF> &anchor)
{
    m_selectionRoad->capture(text, app, kind, route, anchor);
}
