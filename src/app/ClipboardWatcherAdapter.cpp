#include "app/ClipboardWatcherAdapter.h"

#include "capture/ClipboardWatcher.h"

ClipboardWatcherAdapter::ClipboardWatcherAdapter(ClipboardWatcher &watcher)
    : m_watcher(watcher)
{
    m_watcher.onCopy = [this](const QString &text) {
        if (onCopy)
            onCopy(text);
    };
    // Without a test installed, no change is claimed as the program's own.
    m_watcher.isOwnChange = [this](qint64 changeCount) { return isOwnChange && isOwnChange(changeCount); };
}

void ClipboardWatcherAdapter::setWantsEveryCopy(bool wants)
{
    m_watcher.setWantsEveryCopy(wants);
}

bool ClipboardWatcherAdapter::wantsEveryCopy() const
{
    return m_watcher.wantsEveryCopy();
}

void ClipboardWatcherAdapter::start()
{
    m_watcher.start();
}

void ClipboardWatcherAdapter::stop()
{
    m_watcher.stop();
}

bool ClipboardWatcherAdapter::isRunning() const
{
    return m_watcher.isRunning();
}
