/*
 * Draws a full circle with an arc over it whose angle comes from the time since the widget was
 * shown. The timer, started and stopped with visibility, only asks for repaints, so a late tick
 * makes the arc jump ahead but does not slow it.
 */
#include "balloon/ui/Spinner.h"

#include "balloon/ui/BalloonStyle.h"

#include <QPainter>

Spinner::Spinner(QWidget *parent)
    : QWidget(parent)
{
    setFixedSize(14, 14);
    m_tick.setInterval(40);
    connect(&m_tick, &QTimer::timeout, this, qOverload<>(&QWidget::update));
}

void Spinner::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    m_since.start();
    m_tick.start();
}

void Spinner::hideEvent(QHideEvent *event)
{
    m_tick.stop();
    QWidget::hideEvent(event);
}

void Spinner::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF ring = QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5);
    QPen track(BalloonStyle::color(Palette::hairline()), 2);
    painter.setPen(track);
    painter.drawEllipse(ring);
    QPen arc(BalloonStyle::color(Palette::muted()), 2);
    arc.setCapStyle(Qt::RoundCap);
    painter.setPen(arc);
    // One turn a second.
    const int start = m_since.isValid() ? int(-(m_since.elapsed() % 1000) * 360 / 1000) : 90;
    // Qt counts arc angles in sixteenths of a degree, counter-clockwise, so the falling start
    // turns it clockwise: -90 after 250 ms.
    painter.drawArc(ring, start * 16, 100 * 16);
}
