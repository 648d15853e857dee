#include "settings/CompanionArt.h"

#include "settings/ArtShapes.h"

#include <QPainter>

namespace {

constexpr qreal computerWidth = 108;
constexpr qreal screenWidth = 92;
constexpr qreal screenHeight = 54;
constexpr qreal baseHeight = 4;
constexpr qreal phoneWidth = 42;
constexpr qreal phoneHeight = 66;
constexpr qreal spacing = 12;

} // namespace

CompanionArt::CompanionArt(QWidget *parent)
    : QWidget(parent)
{
    setFixedSize(sizeHint());
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

QRectF CompanionArt::phoneRect()
{
    return {computerWidth + spacing, 0, phoneWidth, phoneHeight};
}

void CompanionArt::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPalette &pal = palette();

    // The computer stands on the same bottom line as the phone.
    const qreal top = phoneHeight - screenHeight - baseHeight;
    const QRectF screen((computerWidth - screenWidth) / 2, top, screenWidth, screenHeight);
    ArtShapes::selectionLines(painter, pal, screen.topLeft() + QPointF(9, 9), {68, 54, 62}, 6);
    ArtShapes::strokeInside(painter, screen, 6, ArtShapes::primary(pal, 0.4), 1.2);
    ArtShapes::fill(painter, QRectF(0, screen.bottom(), computerWidth, baseHeight), 2, ArtShapes::primary(pal, 0.4));

    const QRectF phone = phoneRect();
    ArtShapes::strokeInside(painter, phone, 8, ArtShapes::yellow(0.9), 1.5);
    const qreal barsHeight = 4 + 3 * 3 + 3 * 4;
    const QPointF bars(phone.left() + (phoneWidth - 28) / 2, phone.top() + (phoneHeight - barsHeight) / 2);
    ArtShapes::fill(painter, QRectF(bars, QSizeF(24, 4)), 2, ArtShapes::primary(pal, 0.6));
    qreal y = bars.y() + 4 + 4;
    for (const qreal width : {28.0, 20.0, 26.0}) {
        ArtShapes::fill(painter, QRectF(bars.x(), y, width, 3), 1.5, ArtShapes::primary(pal, 0.28));
        y += 3 + 4;
    }
}
