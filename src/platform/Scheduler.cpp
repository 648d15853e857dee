/*
 * Runs each delayed task from its own single-shot timer, found by id in a table until it fires or
 * is cancelled.
 */
#include "platform/Scheduler.h"

#include <QCoreApplication>
#include <QHash>
#include <QObject>
#include <QTimer>

#include <algorithm>
#include <limits>

namespace {

class EventLoopScheduler final : public Scheduler
{
public:
    TaskId after(qint64 delayMs, std::function<void()> task) override
    {
        const TaskId id = ++m_lastId;
        auto *timer = new QTimer(&m_context);
        timer->setSingleShot(true);
        timer->setTimerType(Qt::PreciseTimer);
        QObject::connect(timer, &QTimer::timeout, &m_context, [this, id, timer, task = std::move(task)] {
            // Removed before the task runs, so a task that cancels its own id finds nothing.
            // deleteLater keeps the timer, and with it this closure, alive during the call.
            m_timers.remove(id);
            timer->deleteLater();
            task();
        });
        m_timers.insert(id, timer);
        // A negative delay becomes 0, and one too large for int is cut to its maximum.
        timer->start(int(std::clamp<qint64>(delayMs, 0, std::numeric_limits<int>::max())));
        return id;
    }

    void cancel(TaskId id) override
    {
        if (QTimer *timer = m_timers.take(id)) {
            timer->stop();
            timer->deleteLater();
        }
    }

private:
    QObject m_context;
    QHash<TaskId, QTimer *> m_timers;
    TaskId m_lastId = 0;
};

} // namespace

Scheduler &Scheduler::main()
{
    static EventLoopScheduler scheduler;
    return scheduler;
}
