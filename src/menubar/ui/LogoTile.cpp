/*
 * Paints the highlighter symbol centred on a rounded accent tile whose proportions follow from the
 * one size given.
 */
#include "menubar/ui/LogoTile.h"

#include "core/AccentColors.h"
#include "platform/Symbols.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

LogoTile::LogoTile(qreal size, QWidget *parent)
    : QWidget(parent)
    , m_size(size)
{
    // sizeHint() reads m_size, which the initializer list has already set.
    setFixedSize(sizeHint());
    setAccessibleName(QStringLiteral("Brindlark"));
}

QSize LogoTile::sizeHint() const
{
    // Rounded up so a fractional tile is not clipped: 22.5 gives a 23-pixel widget.
    const int edge = int(std::ceil(m_size));
    return {edge, edge};
}

void LogoTile::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath tile;
    tile.addRoundedRect(QRectF(0, 0, m_size, m_size), cornerRadius(), cornerRadius());
    painter.fillPath(tile, markerYellow());
    const int symbol = int(std::lround(symbolSize()));
    const QPixmap picture = Symbols::pixmap(QStringLiteral("highlighter"), QSize(symbol, symbol),
                                            devicePixelRatioF(), markerInk());
    // May fall on half pixels: a 16-pixel symbol in a 29-pixel tile starts at 6.5.
    const QPointF corner((m_size - symbol) / 2.0, (m_size - symbol) / 2.0);
    painter.drawPixmap(corner, picture);
}
