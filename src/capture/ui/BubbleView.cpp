#include "capture/ui/BubbleView.h"

#include "core/AccentColors.h"
#include "platform/Symbols.h"

#include <QPainter>
#include <QPainterPath>

namespace {

QFont labelFont(const QFont &base)
{
    QFont font = base;
    font.setPixelSize(13);
    font.setWeight(QFont::DemiBold);
    return font;
}

} // namespace

BubbleView::BubbleView(QWidget *parent)
    : QAbstractButton(parent)
{
    setText(tr("Send"));
    setFont(labelFont(font()));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_Hover);
}

QSize BubbleView::sizeHint() const
{
    const QFontMetrics metrics(font());
    const int width = paddingX + iconSize + spacing + metrics.horizontalAdvance(text()) + paddingX;
    const int height = paddingY + std::max(iconSize, metrics.height()) + paddingY;
    return {width, height};
}

QPainterPath BubbleView::outline() const
{
    QPainterPath path;
    const QRectF area = QRectF(rect());
    path.addRoundedRect(area, area.height() / 2, area.height() / 2);
    return path;
}

void BubbleView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);

    const QRectF area = QRectF(rect());
    QColor fill = markerYellow();
    if (isDown())
        fill = fill.darker(112);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(area, area.height() / 2, area.height() / 2);

    // A hairline just inside the pill's edge.
    const QRectF inner = area.adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(QColor::fromRgbF(0, 0, 0, 0.14f), 1));
    painter.drawRoundedRect(inner, inner.height() / 2, inner.height() / 2);

    const QFontMetrics metrics(font());
    const int textWidth = metrics.horizontalAdvance(text());
    const int contentWidth = iconSize + spacing + textWidth;
    const int left = (width() - contentWidth) / 2;
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const int iconX = rtl ? left + textWidth + spacing : left;
    const int textX = rtl ? left : left + iconSize + spacing;

    const QPixmap icon = Symbols::pixmap(QStringLiteral("highlighter"), QSize(iconSize, iconSize),
                                         devicePixelRatioF(), markerInk());
    painter.drawPixmap(QPoint(iconX, (height() - iconSize) / 2), icon);
    painter.setPen(markerInk());
    painter.setFont(font());
    painter.drawText(QRect(textX, 0, textWidth + 1, height()), Qt::AlignVCenter | Qt::AlignLeft, text());
}
