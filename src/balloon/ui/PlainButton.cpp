/*
 * Draws a symbol and an optional label in one colour, sized from the label's font. sizeHint
 * computes the extent of the content, and paintEvent centres that same extent in the button and
 * mirrors it for right-to-left layouts.
 */
#include "balloon/ui/PlainButton.h"

#include "balloon/ui/BalloonStyle.h"
#include "platform/Symbols.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace {

constexpr int kSpacing = 4;  // between the symbol and the text

} // namespace

PlainButton::PlainButton(QWidget *parent)
    : QAbstractButton(parent)
{
    setFocusPolicy(Qt::TabFocus);
    setCursor(Qt::ArrowCursor);
}

// The size doesn't depend on which symbol is shown, so a repaint is enough.
void PlainButton::setSymbol(const QString &symbol)
{
    m_symbol = symbol;
    update();
}

void PlainButton::setLabel(const QString &label)
{
    if (m_label == label)
        return;
    m_label = label;
    setText(label);
    updateGeometry();
    update();
}

void PlainButton::setLabelFont(const QFont &font)
{
    m_font = font;
    updateGeometry();
    update();
}

void PlainButton::setColor(const QColor &color)
{
    m_color = color;
    update();
}

// Follows the font even without a label: a font height of 20 gives a symbol of 19.
int PlainButton::symbolSize() const
{
    // Symbols are drawn a little larger than the text beside them, as tall as its capitals and descenders.
    const QFontMetricsF metrics(m_font);
    return int(std::lround(metrics.height() * 0.95));
}

// With a font height of 20 and a label 30.4 wide this is 19 + 4 + 31 = 54 by 20.
QSize PlainButton::sizeHint() const
{
    const QFontMetricsF metrics(m_font);
    int width = symbolSize();
    if (!m_label.isEmpty())
        width += kSpacing + int(std::ceil(metrics.horizontalAdvance(m_label)));
    return {width, qMax(symbolSize(), int(std::ceil(metrics.height())))};
}

void PlainButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    QColor ink = m_color;
    // Disabled is tested first, so the two dimmings never multiply.
    if (!isEnabled())
        ink.setAlphaF(ink.alphaF() * 0.4f);
    else if (isDown())
        ink.setAlphaF(ink.alphaF() * 0.6f);
    const int size = symbolSize();
    const QSize hint = sizeHint();
    // The content stays centred when the button is given more room than it needs.
    const int left = (width() - hint.width()) / 2;
    const int top = (height() - hint.height()) / 2;
    // In a right-to-left layout the symbol takes the right end of the content and the label the
    // left.
    const QRect symbolRect(isRightToLeft() ? left + hint.width() - size : left, top + (hint.height() - size) / 2,
                           size, size);
    painter.drawPixmap(symbolRect, Symbols::pixmap(m_symbol, QSize(size, size), devicePixelRatioF(), ink));
    if (hasFocus())
        BalloonStyle::drawFocusRing(painter, QRectF(rect()), 4);
    // Without a label the hint has no spacing in it, and the text width below would come out
    // negative.
    if (m_label.isEmpty())
        return;
    painter.setFont(m_font);
    painter.setPen(ink);
    const int textWidth = hint.width() - size - kSpacing;
    const QRect textRect(isRightToLeft() ? left : left + size + kSpacing, top, textWidth, hint.height());
    painter.drawText(textRect, Qt::AlignVCenter | Qt::AlignHCenter, m_label);
}
