#pragma once

#include "capture/SelectionWatcher.h"
#include "platform/InputMonitor.h"

#include <functional>
#include <optional>

// Watches gestures, keys and scrolling anywhere on the desktop (SelectionWatcher).
class SelectionWatcherService
{
public:
    virtual ~SelectionWatcherService() = default;

    // Does nothing while running; stays stopped when the desktop cannot be watched.
    virtual void start() = 0;
    // Stops and drops the reports not yet made.
    virtual void stop() = 0;
    virtual bool isRunning() const = 0;
    // The modifier whose double tap is reported; none switches that report off.
    virtual void setDoubleTapModifier(std::optional<InputMonitor::Modifiers> modifier) = 0;
    virtual std::optional<InputMonitor::Modifiers> doubleTapModifier() const = 0;

    std::function<void(const SelectionWatcher::Trigger &)> onTrigger;
    std::function<void(const SelectionWatcher::Activity &)> onActivity;
    std::function<void()> onDoubleTap;
};
