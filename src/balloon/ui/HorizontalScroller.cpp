/*
 * Turns sideways wheel input into horizontal scrolling of one fixed-size content widget. Events it
 * cannot use are ignored, so they pass to the parent widget.
 */
#include "balloon/ui/HorizontalScroller.h"

#include <QScrollBar>
#include <QWheelEvent>

HorizontalScroller::HorizontalScroller(QWidget *parent)
    : QScrollArea(parent)
{
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setWidgetResizable(false);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setFocusPolicy(Qt::NoFocus);
    setAutoFillBackground(false);
    viewport()->setAutoFillBackground(false);
}

void HorizontalScroller::setContentSize(const QSize &size)
{
    // Does nothing until a content widget has been set.
    if (QWidget *content = widget(); content && content->size() != size)
        content->resize(size);
}

void HorizontalScroller::wheelEvent(QWheelEvent *event)
{
    QScrollBar *bar = horizontalScrollBar();
    const QPoint pixels = event->pixelDelta();
    const QPoint angle = event->angleDelta();
    int delta = 0;
    // Sideways movement must outweigh vertical movement; pixel deltas are preferred where the
    // device supplies them.
    if (qAbs(angle.x()) > qAbs(angle.y()) || (!pixels.isNull() && qAbs(pixels.x()) > qAbs(pixels.y())))
        delta = pixels.isNull() ? angle.x() : pixels.x();
    else if (event->modifiers() & Qt::ShiftModifier)
        delta = pixels.isNull() ? angle.y() : pixels.y();
    if (delta == 0 || bar->maximum() <= 0) {
        event->ignore();
        return;
    }
    // One wheel notch (120) moves about three lines of text.
    const int step = pixels.isNull() ? delta * bar->singleStep() * 3 / 120 : delta;
    const int before = bar->value();
    // A positive delta moves towards the start, and setValue() clamps to the bar's range. An
    // unchanged value therefore means the end was reached, and the event is passed on.
    bar->setValue(before - step);
    if (bar->value() == before)
        event->ignore();
    else
        event->accept();
}
