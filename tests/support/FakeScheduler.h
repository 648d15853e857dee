#pragma once

#include "FakeClock.h"
#include "platform/Scheduler.h"

#include <QList>

#include <algorithm>

// Runs delayed tasks when the test moves its fake clock with advance().
class FakeScheduler final : public Scheduler
{
public:
    explicit FakeScheduler(FakeClock &clock)
        : m_clock(clock)
    {
    }

    TaskId after(qint64 delayMs, std::function<void()> task) override
    {
        const TaskId id = ++m_lastId;
        m_tasks.append({m_clock.monotonicMs() + qMax<qint64>(0, delayMs), id, std::move(task)});
        return id;
    }

    void cancel(TaskId id) override
    {
        m_tasks.removeIf([id](const Task &task) { return task.id == id; });
    }

    // Moves the clock by `ms`, running every task that falls due on the way at its time.
    void advance(qint64 ms)
    {
        const qint64 target = m_clock.monotonicMs() + ms;
        while (true) {
            auto next = std::min_element(m_tasks.begin(), m_tasks.end(), [](const Task &a, const Task &b) {
                return a.due != b.due ? a.due < b.due : a.id < b.id;
            });
            if (next == m_tasks.end() || next->due > target)
                break;
            const Task task = *next;
            m_tasks.erase(next);
            m_clock.advance(task.due - m_clock.monotonicMs());
            task.run();
        }
        m_clock.advance(target - m_clock.monotonicMs());
    }

    int pendingCount() const { return int(m_tasks.size()); }

private:
    struct Task
    {
        qint64 due;
        TaskId id;
        std::function<void()> run;
    };

    FakeClock &m_clock;
    QList<Task> m_tasks;
    TaskId m_lastId = 0;
};
