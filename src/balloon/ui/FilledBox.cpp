/*
 * Paints a rounded, palette-coloured background with an optional focus ring; changing the ring
 * state schedules the repaint that shows it.
 */
#include "balloon/ui/FilledBox.h"

#include "balloon/ui/BalloonStyle.h"

#include <QPainter>
#include <QPainterPath>

FilledBox::FilledBox(const Palette::Color &fill, qreal radius, qreal opacity, QWidget *parent)
    : QWidget(parent), m_fill(fill), m_radius(radius), m_opacity(opacity)
{
}

void FilledBox::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF area(rect());
    // A negative radius becomes half the height: a box 28 high gets 14.
    const qreal radius = m_radius < 0 ? area.height() / 2 : m_radius;
    QPainterPath path;
    path.addRoundedRect(area, radius, radius);
    painter.fillPath(path, BalloonStyle::color(m_fill, m_opacity));
    if (m_focusRing)
        BalloonStyle::drawFocusRing(painter, area, m_radius);
}

void FilledBox::setFocusRing(bool shown)
{
    if (m_focusRing == shown)
        return;
    m_focusRing = shown;
    update();
}
