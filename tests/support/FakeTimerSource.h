/*
 * Hands out timers that the caller owns and keeps plain pointers to them, so that advance() can
 * find the next one due. The clock is stepped to each due time before the callback runs, and a
 * callback therefore reads the time its timer was set for. Source and timers may be destroyed in
 * either order, because each side's destructor detaches it from the other.
 */
#pragma once

#include "FakeClock.h"
#include "platform/TimerSource.h"

#include <QList>

#include <algorithm>

// Timers that fire only when the test moves the fake clock with advance().
// Timers fire in the order they fall due; a timer may start, stop or destroy
// timers (itself included) from its callback.
class FakeTimerSource final : public TimerSource
{
public:
    explicit FakeTimerSource(FakeClock &clock)
        : m_clock(clock)
    {
    }
    ~FakeTimerSource() override
    {
        // Timers that outlive the source must not reach back into its list or clock.
        for (FakeTimer *timer : std::as_const(m_timers))
            timer->m_source = nullptr;
    }
    FakeTimerSource(const FakeTimerSource &) = delete;
    FakeTimerSource &operator=(const FakeTimerSource &) = delete;

    std::unique_ptr<Timer> makeTimer(std::function<void()> fire) override
    {
        auto timer = std::make_unique<FakeTimer>(this, std::move(fire));
        m_timers.append(timer.get());
        return timer;
    }

    // Moves the clock forward by ms, firing every timer that falls due on the way.
    void advance(qint64 ms)
    {
        const qint64 end = m_clock.monotonicMs() + ms;
        // The search starts afresh each round, since a callback may have added, stopped or
        // destroyed timers.
        while (FakeTimer *next = nextDue(end)) {
            m_clock.advance(next->m_due - m_clock.monotonicMs());
            // The timer is rearmed or switched off before its callback, so a start() or stop()
            // made inside has the last word. The step of at least 1 ms keeps a repeating timer of
            // interval 0 from looping forever: started at 0, it fires at 0, 1, 2 and 3 during
            // advance(3).
            if (next->m_repeating)
                next->m_due += std::max<qint64>(next->m_interval, 1);
            else
                next->m_active = false;
            const std::function<void()> fire = next->m_fire; // the timer may die inside
            fire();
        }
        m_clock.advance(end - m_clock.monotonicMs());
    }

    int activeCount() const
    {
        return int(std::count_if(m_timers.cbegin(), m_timers.cend(), [](const FakeTimer *t) { return t->m_active; }));
    }

    FakeClock &clock() { return m_clock; }

private:
    class FakeTimer final : public Timer
    {
    public:
        FakeTimer(FakeTimerSource *source, std::function<void()> fire)
            : m_source(source), m_fire(std::move(fire))
        {
        }
        ~FakeTimer() override
        {
            if (m_source)
                m_source->m_timers.removeOne(this);
        }
        void start(qint64 intervalMs, bool repeating) override
        {
            m_interval = std::max<qint64>(intervalMs, 0);
            m_repeating = repeating;
            m_active = true;
            m_due = (m_source ? m_source->m_clock.monotonicMs() : 0) + m_interval;
            // Each start takes a new number, so restarting a timer puts it behind others due at
            // the same time; automatic repeats keep their number.
            m_order = m_source ? ++m_source->m_starts : 0;
        }
        void stop() override { m_active = false; }
        bool isActive() const override { return m_active; }

        FakeTimerSource *m_source;
        std::function<void()> m_fire;
        qint64 m_interval = 0;
        qint64 m_due = 0;
        quint64 m_order = 0;
        bool m_repeating = false;
        bool m_active = false;
    };

    FakeTimer *nextDue(qint64 end) const
    {
        FakeTimer *best = nullptr;
        for (FakeTimer *timer : m_timers) {
            if (!timer->m_active || timer->m_due > end)
                continue;
            if (!best || timer->m_due < best->m_due
                || (timer->m_due == best->m_due && timer->m_order < best->m_order))
                best = timer;
        }
        return best;
    }

    FakeClock &m_clock;
    QList<FakeTimer *> m_timers;
    quint64 m_starts = 0;
};
