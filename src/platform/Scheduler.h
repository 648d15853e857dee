#pragma once

#include <QtGlobal>

#include <functional>

// Delayed work on the main thread. Code with settle delays and polling takes a
// Scheduler so tests can run the delays on a fake clock instead of waiting.
class Scheduler
{
public:
    using TaskId = quint64;

    virtual ~Scheduler() = default;

    // Runs `task` once, `delayMs` from now. Ids are never 0 and never reused.
    virtual TaskId after(qint64 delayMs, std::function<void()> task) = 0;
    // Drops a task that has not run yet; unknown or finished ids are ignored.
    virtual void cancel(TaskId id) = 0;

    // The process-wide scheduler on the main thread's event loop.
    static Scheduler &main();
};
