#pragma once

#include <QtGlobal>

// One timer, single-shot or repeating, made by a TimerSource. Restarting it
// drops the pending firing; destroying it cancels it.
class Timer
{
public:
    virtual ~Timer() = default;

    // (Re)starts the timer: it fires after intervalMs, and again every
    // intervalMs when repeating, until stopped.
    virtual void start(qint64 intervalMs, bool repeating) = 0;
    virtual void stop() = 0;
    virtual bool isActive() const = 0;
};
