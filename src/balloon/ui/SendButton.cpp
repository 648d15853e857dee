/*
 * Paints the button by hand in layers: a filled circle, the arrow in its middle and a focus ring
 * on top. Its look follows the button's own state at each paint, with drawnOpacity() giving the
 * fade.
 */
#include "balloon/ui/SendButton.h"

#include "balloon/ui/BalloonStyle.h"
#include "platform/Symbols.h"

#include <QPainter>

SendButton::SendButton(QWidget *parent)
    : QAbstractButton(parent)
{
    setFixedSize(side, side);
    // Tab reaches it (while there is something to send); a click never takes the focus.
    setFocusPolicy(Qt::TabFocus);
    setCursor(Qt::ArrowCursor);
    setToolTip(tr("Send"));
    setAccessibleName(tr("Send"));
}

void SendButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // A press takes a fifth off: 1.0 becomes 0.8.
    painter.setOpacity(drawnOpacity() * (isDown() ? 0.8 : 1.0));
    painter.setPen(Qt::NoPen);
    painter.setBrush(BalloonStyle::color(Palette::marker()));
    painter.drawEllipse(QRectF(rect()));
    constexpr int arrow = 13; // an 11-point bold symbol
    // Whole-pixel division: (26 - 13) / 2 gives 6, leaving 7 on the far sides.
    const QRect target((width() - arrow) / 2, (height() - arrow) / 2, arrow, arrow);
    painter.drawPixmap(target, Symbols::pixmap(QStringLiteral("arrow.up"), target.size(), devicePixelRatioF(),
                                               BalloonStyle::color(Palette::onMarker())));
    if (hasFocus()) {
        // The ring stays at full strength while the button is pressed.
        painter.setOpacity(1.0);
        BalloonStyle::drawFocusRing(painter, QRectF(rect()), -1);
    }
}
