#pragma once

#include <QString>

#include <functional>

// Polls the clipboard for the user's copies (ClipboardWatcher).
class ClipboardWatcherService
{
public:
    virtual ~ClipboardWatcherService() = default;

    // Whether new copies are reported at all.
    virtual void setWantsEveryCopy(bool wants) = 0;
    virtual bool wantsEveryCopy() const = 0;
    // Polls every 0.35 s; nothing when already polling.
    virtual void start() = 0;
    virtual void stop() = 0;
    virtual bool isRunning() const = 0;

    // A copy by the user, its text unchanged.
    std::function<void(const QString &)> onCopy;
    // True when the change with this count was the program's own.
    std::function<bool(qint64)> isOwnChange;
};
