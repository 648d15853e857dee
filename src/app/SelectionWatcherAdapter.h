#pragma once

#include "app/services/SelectionWatcherService.h"

// The selection watcher (capture/SelectionWatcher) as the controller's
// SelectionWatcherService; its reports are passed on to this object's callbacks.
class SelectionWatcherAdapter final : public SelectionWatcherService
{
public:
    explicit SelectionWatcherAdapter(SelectionWatcher &watcher);

    void start() override;
    void stop() override;
    bool isRunning() const override;
    void setDoubleTapModifier(std::optional<InputMonitor::Modifiers> modifier) override;
    std::optional<InputMonitor::Modifiers> doubleTapModifier() const override;

private:
    SelectionWatcher &m_watcher;
};
