/*
 * Asks for the pixmap at each paint, in the widget's size and pixel ratio, so a new symbol or
 * colour needs just a repaint.
 */
#include "balloon/ui/SymbolView.h"

#include "balloon/ui/BalloonStyle.h"
#include "platform/Symbols.h"

#include <QPainter>

SymbolView::SymbolView(const QString &symbol, int side, const Palette::Color &color, QWidget *parent)
    : QWidget(parent), m_symbol(symbol), m_color(color)
{
    setFixedSize(side, side);
}

void SymbolView::setSymbol(const QString &symbol)
{
    if (m_symbol == symbol)
        return;
    m_symbol = symbol;
    update();
}

void SymbolView::setColor(const Palette::Color &color)
{
    // Repaints even for the same colour, unlike setSymbol(), which compares first.
    m_color = color;
    update();
}

void SymbolView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.drawPixmap(rect(), Symbols::pixmap(m_symbol, size(), devicePixelRatioF(), BalloonStyle::color(m_color)));
}
