/*
 * Leaves the state, keys and clicks to QAbstractButton and only draws it, repainting on each
 * change of the checked state or the focus.
 */
#include "menubar/ui/OnOffSwitch.h"

#include "core/AccentColors.h"
#include "menubar/ui/MenuLook.h"

#include <QPainter>
#include <QPainterPath>

OnOffSwitch::OnOffSwitch(QWidget *parent)
    : QAbstractButton(parent)
{
    setCheckable(true);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(this, &QAbstractButton::toggled, this, qOverload<>(&QWidget::update));
}

QSize OnOffSwitch::sizeHint() const
{
    return {42, 24};
}

void OnOffSwitch::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF track = QRectF(rect()).adjusted(1, 1, -1, -1);
    const qreal radius = track.height() / 2;
    QPainterPath pill;
    pill.addRoundedRect(track, radius, radius);
    QColor off = MenuLook::text(palette(), MenuLook::Level::Primary);
    off.setAlphaF(0.18f);
    painter.fillPath(pill, isChecked() ? markerYellow() : off);
    if (hasFocus())
        MenuLook::paintFocusRing(painter, this, radius);
    const qreal knob = track.height() - 4;
    // The knob sits right when on, and the other way round in right-to-left layouts. At 42 by 24
    // the track is 40 by 22 and the knob 18 wide, so x is 3 on the left and 21 on the right.
    const bool trailing = isChecked() != (layoutDirection() == Qt::RightToLeft);
    const qreal x = trailing ? track.right() - 2 - knob : track.left() + 2;
    painter.setPen(QPen(QColor(0, 0, 0, 40), 0.5));
    painter.setBrush(isEnabled() ? QColor(Qt::white) : QColor(220, 220, 220));
    painter.drawEllipse(QRectF(x, track.top() + 2, knob, knob));
}
