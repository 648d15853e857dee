/*
 * Keeps a block's measured height and gathers its layout requests. A change drops the kept heights
 * from the block outwards and posts one LayoutRequest to each block on the way; event() later
 * places the children. A resize places them at once, without waiting for the event loop.
 */
#include "balloon/ui/BlockWidget.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPainter>
#include <QPainterPath>

BlockWidget::BlockWidget(const BlockContext &context, qreal opacity, QWidget *parent)
    : QWidget(parent)
    , m_context(context)
    , m_opacity(opacity)
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

bool BlockWidget::take(const MDBlock &)
{
    return false;
}

void BlockWidget::restyle()
{
}

int BlockWidget::firstBaseline() const
{
    return 0;
}

int BlockWidget::heightForWidth(int width) const
{
    // Only one width is remembered: asking for 300, 300, 280 and 300 measures three times.
    // forgetHeight() sets the width to -1, which no real width equals, so the next call measures
    // afresh.
    if (width != m_measuredWidth) {
        m_measuredHeight = measureHeight(width);
        m_measuredWidth = width;
    }
    return m_measuredHeight;
}

QSize BlockWidget::sizeHint() const
{
    // The height at the width last asked for: measuring at the natural width
    // would lay the text out once more at every update for nothing (containers
    // ask heightForWidth() with the real width anyway).
    const int width = naturalWidth();
    return {width, heightForWidth(m_measuredWidth >= 0 ? m_measuredWidth : width)};
}

QSize BlockWidget::minimumSizeHint() const
{
    return {0, 0};
}

int BlockWidget::naturalWidth() const
{
    return 400;
}

void BlockWidget::requestLayout()
{
    forgetHeight();
    // The height is dropped even when an event is already waiting, because it may have been
    // measured again since that event was posted.
    if (m_layoutPending)
        return;
    m_layoutPending = true;
    QCoreApplication::postEvent(this, new QEvent(QEvent::LayoutRequest));
}

void BlockWidget::contentChanged()
{
    requestLayout();
    BlockWidget *top = this;
    // Ancestors that are not blocks, such as a scroller's viewport, are stepped over without
    // ending the walk; the window itself is left out.
    for (QWidget *ancestor = parentWidget(); ancestor && !ancestor->isWindow(); ancestor = ancestor->parentWidget()) {
        if (auto *block = qobject_cast<BlockWidget *>(ancestor)) {
            block->requestLayout();
            top = block;
        }
    }
    // Whatever holds the answer (a scroll area, a layout) asks for its height again.
    top->updateGeometry();
}

bool BlockWidget::event(QEvent *event)
{
    if (event->type() == QEvent::LayoutRequest) {
        // Cleared before placing the children, so that a change raised during the placing posts a
        // new event instead of being swallowed.
        m_layoutPending = false;
        layoutChildren();
        return true;
    }
    return QWidget::event(event);
}

void BlockWidget::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutChildren();
}

void BlockWidget::fillRoundedBox(QPainter &painter, const QRectF &box, qreal radius, const QColor &fill)
{
    QPainterPath shape;
    shape.addRoundedRect(box, radius, radius);
    painter.fillPath(shape, fill);
}

void BlockWidget::outlineRoundedBox(QPainter &painter, const QRectF &box, qreal radius, const QColor &border)
{
    QPainterPath outline;
    // A 1-pixel pen is centred on its path. For a box 100 wide the path runs from 0.5 to 99.5 and
    // the stroke fills 0 to 100, so nothing is cut off at the widget's edge.
    outline.addRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), radius - 0.5, radius - 0.5);
    painter.setPen(QPen(border, 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(outline);
}
