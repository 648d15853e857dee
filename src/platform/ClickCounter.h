#pragma once

#include <QPointF>
#include <QtGlobal>

// Counts the presses of a multiple click: a press soon enough after the last one and
// close enough to it continues the count, any other starts again at 1.
class ClickCounter
{
public:
    ClickCounter(int intervalMs, qreal distance)
        : m_intervalMs(intervalMs)
        , m_distance(distance)
    {
    }

    // A press at server time `timeMs` (wrapping 32-bit milliseconds) and `position`.
    int press(quint32 timeMs, QPointF position)
    {
        const bool continues = m_count > 0 && quint32(timeMs - m_lastTime) <= quint32(m_intervalMs)
            && qAbs(position.x() - m_lastPosition.x()) <= m_distance
            && qAbs(position.y() - m_lastPosition.y()) <= m_distance;
        m_count = continues ? m_count + 1 : 1;
        m_lastTime = timeMs;
        m_lastPosition = position;
        return m_count;
    }

    int count() const { return m_count; }

private:
    int m_intervalMs;
    qreal m_distance;
    int m_count = 0;
    quint32 m_lastTime = 0;
    QPointF m_lastPosition;
};
