#pragma once

#include "platform/Clock.h"

#include <QTimeZone>

// A clock that moves only when the test says so.
class FakeClock final : public Clock
{
public:
    explicit FakeClock(QDateTime start = QDateTime(QDate(2026, 1, 1), QTime(12, 0), QTimeZone::utc()))
        : m_wall(start)
    {
    }

    QDateTime now() const override { return m_wall.addMSecs(m_elapsedMs); }
    qint64 monotonicMs() const override { return m_elapsedMs; }

    void advance(qint64 ms) { m_elapsedMs += ms; }
    void advanceSeconds(double seconds) { m_elapsedMs += qint64(seconds * 1000.0); }
    void setWall(const QDateTime &wall) { m_wall = wall.addMSecs(-m_elapsedMs); }

private:
    QDateTime m_wall;
    qint64 m_elapsedMs = 0;
};
