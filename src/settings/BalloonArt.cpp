#include "settings/BalloonArt.h"

#include "settings/ArtShapes.h"

#include <QPainter>

namespace {

constexpr qreal margin = 8;
constexpr qreal lineSpacing = 4;

} // namespace

BalloonArt::BalloonArt(QWidget *parent)
    : QWidget(parent)
{
    setFixedSize(sizeHint());
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

QRectF BalloonArt::balloonRect()
{
    return {16, 25, 66 + 2 * margin, ArtShapes::answerLinesHeight(lineSpacing) + 2 * margin};
}

void BalloonArt::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPalette &pal = palette();
    ArtShapes::selectionLines(painter, pal, {0, 0}, {124, 96, 112}, 7);

    const QRectF balloon = balloonRect();
    ArtShapes::shadow(painter, balloon, 7, 0.2, 4, {0, 2});
    ArtShapes::fill(painter, balloon, 7, pal.color(QPalette::Window));
    ArtShapes::strokeInside(painter, balloon, 7, ArtShapes::primary(pal, 0.28), 1);
    ArtShapes::answerLines(painter, pal, balloon.topLeft() + QPointF(margin, margin), {52, 66, 46}, lineSpacing);
}
