#pragma once

#include <QColor>
#include <QImage>
#include <QPalette>
#include <QPointF>
#include <QRectF>

#include <array>

class QPainter;

// The shapes the Display page's pictures are made of: rounded rectangles filled or
// stroked inside their edge, soft shadows and the two groups of bars that stand for
// text. Colours are the palette's text colour at an opacity, so the pictures follow
// light and dark.
namespace ArtShapes {

// The palette's text colour at `opacity`.
QColor primary(const QPalette &palette, qreal opacity);
// The accent yellow at `opacity`.
QColor yellow(qreal opacity);
// The colour between `from` (t = 0) and `to` (t = 1), channel by channel.
QColor blend(const QColor &from, const QColor &to, qreal t);

void fill(QPainter &painter, const QRectF &rect, qreal radius, const QColor &color);
// The outline drawn within the shape; `dashed` draws it 3 on, 3 off.
void strokeInside(QPainter &painter, const QRectF &rect, qreal radius, const QColor &color, qreal width,
                  bool dashed = false);
// A black shadow of the rounded rectangle, blurred by `blur` and moved by `offset`.
// The blurred picture is made once per shape and screen scale and then reused.
void shadow(QPainter &painter, const QRectF &rect, qreal radius, qreal opacity, qreal blur, QPointF offset);
// The blurred picture itself (tests and the cache): black, with `blur` points of room
// on every side of the shape.
QImage shadowImage(QSizeF size, qreal radius, qreal blur, qreal devicePixelRatio);

// Three text lines 6 high, `spacing` apart, the middle one highlighted; returns their height.
qreal selectionLines(QPainter &painter, const QPalette &palette, QPointF topLeft, const std::array<qreal, 3> &widths,
                     qreal spacing);
// An answer: a stronger first line 4 high and two fainter lines 3 high, `spacing`
// apart; returns their height.
qreal answerLines(QPainter &painter, const QPalette &palette, QPointF topLeft, const std::array<qreal, 3> &widths,
                  qreal spacing);
constexpr qreal answerLinesHeight(qreal spacing)
{
    return 4 + 3 + 3 + 2 * spacing;
}

} // namespace ArtShapes
