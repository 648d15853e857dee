#pragma once

#include "platform/Timer.h"

#include <functional>
#include <memory>

// Makes timers. Code with delays takes a TimerSource so tests can step time
// (tests/support/FakeTimerSource.h) instead of waiting for it.
class TimerSource
{
public:
    virtual ~TimerSource() = default;

    // A stopped timer that calls fire on the thread that made it.
    virtual std::unique_ptr<Timer> makeTimer(std::function<void()> fire) = 0;

    // The process-wide real source (QTimer on the calling thread's event loop).
    static TimerSource &system();
};
