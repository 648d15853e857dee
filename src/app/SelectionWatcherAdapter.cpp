#include "app/SelectionWatcherAdapter.h"

SelectionWatcherAdapter::SelectionWatcherAdapter(SelectionWatcher &watcher)
    : m_watcher(watcher)
{
    m_watcher.onTrigger = [this](const SelectionWatcher::Trigger &trigger) {
        if (onTrigger)
            onTrigger(trigger);
    };
    m_watcher.onActivity = [this](const SelectionWatcher::Activity &activity) {
        if (onActivity)
            onActivity(activity);
    };
    m_watcher.onDoubleTap = [this] {
        if (onDoubleTap)
            onDoubleTap();
    };
}

void SelectionWatcherAdapter::start()
{
    m_watcher.start();
}

void SelectionWatcherAdapter::stop()
{
    m_watcher.stop();
}

bool SelectionWatcherAdapter::isRunning() const
{
    return m_watcher.isRunning();
}

void SelectionWatcherAdapter::setDoubleTapModifier(std::optional<InputMonitor::Modifiers> modifier)
{
    m_watcher.setDoubleTapModifier(modifier);
}

std::optional<InputMonitor::Modifiers> SelectionWatcherAdapter::doubleTapModifier() const
{
    return m_watcher.doubleTapModifier();
}
