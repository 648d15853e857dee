#pragma once

#include <QDateTime>
#include <QtGlobal>

// Time as the program sees it. Code with delays and timestamps takes a Clock so
// tests can step time instead of sleeping.
class Clock
{
public:
    virtual ~Clock() = default;

    // Wall-clock time, for stored timestamps.
    virtual QDateTime now() const = 0;
    // Monotonic milliseconds, for intervals (never jumps with the wall clock).
    virtual qint64 monotonicMs() const = 0;

    // The process-wide real clock.
    static Clock &system();
};
