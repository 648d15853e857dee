/*
 * Paints a stack of capsules whose widths depend only on the time since the widget was shown. The
 * timer merely asks for repaints and each paint reads the clock, so a late tick costs smoothness
 * but never shifts the rhythm. Showing restarts the clock, hiding stops the timer, and a stopped
 * timer makes the paint draw full widths.
 */
#include "balloon/ui/Thinking.h"

#include "balloon/ui/BalloonStyle.h"
#include "platform/Appearance.h"

#include <QEasingCurve>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace {
constexpr qreal barHeight = 9;
constexpr qreal barSpacing = 9;
constexpr qreal padding = 3;
constexpr qreal smallest = 24;
constexpr qreal swellMs = 850;
constexpr qreal staggerMs = 160;
constexpr int frameMs = 33;
} // namespace

Thinking::Thinking(QList<qreal> widths, QWidget *parent)
    : QWidget(parent), m_widths(std::move(widths))
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_tick.setInterval(frameMs);
    connect(&m_tick, &QTimer::timeout, this, qOverload<>(&QWidget::update));
}

qreal Thinking::barWidth(qreal full, int index, qint64 elapsedMs)
{
    // Time in swells, each bar 160 ms behind the one before. Bar 1 at 585 ms has t = 425 / 850 =
    // 0.5, so with a full width of 260 it is 24 + 236 * 0.5 = 142 wide.
    const qreal t = (qreal(elapsedMs) - index * staggerMs) / swellMs;
    if (t <= 0)
        return smallest;
    // Out and back: 0 → 1 → 0 over two swells.
    qreal phase = std::fmod(t, 2.0);
    if (phase > 1)
        phase = 2 - phase;
    static const QEasingCurve curve(QEasingCurve::InOutQuad);
    return smallest + (full - smallest) * curve.valueForProgress(phase);
}

QSize Thinking::sizeHint() const
{
    const qreal n = m_widths.size();
    // Three bars need 6 + 27 + 18 = 51 pixels. The max keeps an empty list from subtracting a gap.
    const qreal h = 2 * padding + n * barHeight + std::max<qreal>(n - 1, 0) * barSpacing;
    qreal w = 0;
    for (const qreal width : m_widths)
        w = std::max(w, width);
    return {int(std::ceil(w)), int(std::ceil(h))};
}

QSize Thinking::minimumSizeHint() const
{
    return {int(smallest), sizeHint().height()};
}

void Thinking::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    m_since.start();
    if (!Appearance::shared().reducesMotion())
        m_tick.start();
}

void Thinking::hideEvent(QHideEvent *event)
{
    m_tick.stop();
    QWidget::hideEvent(event);
}

void Thinking::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor fill = BalloonStyle::color(Palette::highlight());
    const bool still = !m_tick.isActive();
    const qint64 elapsed = m_since.isValid() ? m_since.elapsed() : 0;
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    qreal y = padding;
    for (int i = 0; i < m_widths.size(); ++i) {
        const qreal full = std::min<qreal>(m_widths.at(i), width());
        // barWidth starts from 24 even when the room is narrower, so the result is capped again.
        const qreal w = still ? full : std::min(barWidth(full, i, elapsed), full);
        const qreal x = rtl ? width() - w : 0;
        QPainterPath bar;
        bar.addRoundedRect(QRectF(x, y, w, barHeight), barHeight / 2, barHeight / 2);
        painter.fillPath(bar, fill);
        y += barHeight + barSpacing;
    }
}
