/*
 * Draws a capsule with a symbol and an optional title, and measures the width it needs for either
 * form. The setters return early when nothing changes and otherwise end in updateTexts, which
 * passes the new state on to Qt, the layout and the screen. Measuring and painting both rest on
 * widthFor, so the content fits the size that was asked for.
 */
#include "balloon/ui/PillButton.h"

#include "balloon/ui/BalloonStyle.h"
#include "platform/Symbols.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace {
// The gap between symbol and title; widthFor and paintEvent must use the same one.
constexpr int spacing = 4;
} // namespace

PillButton::PillButton(QWidget *parent, Look look)
    : QAbstractButton(parent)
    , m_look(look)
    , m_font(look == Look::Linked ? BalloonStyle::systemFont(10.5, QFont::DemiBold)
                                  : BalloonStyle::systemFont(11.5, QFont::Medium))
    , m_padding(look == Look::Linked ? 8 : 9)
    , m_symbolSide(12) // a 10-point semibold symbol
{
    // Tab reaches it once the balloon holds the keyboard; a click never takes the focus.
    setFocusPolicy(Qt::TabFocus);
    setCursor(Qt::ArrowCursor);
    // sizeHint returns height(), so it relies on this being fixed here.
    setFixedHeight(look == Look::Linked ? 22 : pillHeight);
}

void PillButton::set(const QString &title, const QString &symbol, bool iconOnly)
{
    if (m_title == title && m_symbol == symbol && m_iconOnly == iconOnly)
        return;
    m_title = title;
    m_symbol = symbol;
    m_iconOnly = iconOnly;
    updateTexts();
}

void PillButton::setIconOnly(bool iconOnly)
{
    if (m_iconOnly == iconOnly)
        return;
    m_iconOnly = iconOnly;
    updateTexts();
}

void PillButton::setSpokenTitle(const QString &spoken)
{
    if (m_spokenTitle == spoken)
        return;
    m_spokenTitle = spoken;
    updateTexts();
}

void PillButton::updateTexts()
{
    setText(m_title);
    // Set again only when it changes: each setting is an event to every screen reader.
    const QString name = m_spokenTitle.isEmpty() ? m_title : m_spokenTitle;
    if (accessibleName() != name)
        setAccessibleName(name);
    // The tooltip is needed only where the title isn't drawn.
    setToolTip(m_iconOnly ? m_title : QString());
    updateGeometry();
    update();
}

// Takes the form as an argument so that PillRow can measure a form the button isn't in. An Action
// pill is 2 * 9 + 12 = 30 wide as an icon; a title 37.2 wide is rounded up to 38 and makes it 30 +
// 4 + 38 = 72.
int PillButton::widthFor(bool iconOnly) const
{
    int width = 2 * m_padding + m_symbolSide;
    if (!iconOnly)
        width += spacing + int(std::ceil(QFontMetricsF(m_font).horizontalAdvance(m_title)));
    return width;
}

QSize PillButton::sizeHint() const
{
    return {widthFor(m_iconOnly), height()};
}

void PillButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath capsule;
    const QRectF area(rect());
    // A radius of half the height turns both ends into half circles.
    capsule.addRoundedRect(area, area.height() / 2, area.height() / 2);
    const bool linked = m_look == Look::Linked;
    painter.fillPath(capsule, BalloonStyle::color(linked ? Palette::highlight() : Palette::raised()));
    if (hasFocus())
        BalloonStyle::drawFocusRing(painter, area, -1);

    QColor ink = BalloonStyle::color(linked ? Palette::accent() : Palette::secondary());
    if (!isEnabled())
        ink.setAlphaF(ink.alphaF() * 0.4f);
    else if (isDown())
        ink.setAlphaF(ink.alphaF() * 0.6f);
    // Without the padding this is what gets centred: in a pill stretched to 92, content of 54
    // starts at 19.
    const int content = widthFor(m_iconOnly) - 2 * m_padding;
    int x = (width() - content) / 2;
    const QRect symbolRect(x, (height() - m_symbolSide) / 2, m_symbolSide, m_symbolSide);
    painter.drawPixmap(symbolRect, Symbols::pixmap(m_symbol, symbolRect.size(), devicePixelRatioF(), ink));
    if (!m_iconOnly) {
        x += m_symbolSide + spacing;
        painter.setFont(m_font);
        painter.setPen(ink);
        // The text may run to the button's edge, so a rounding difference doesn't clip it.
        painter.drawText(QRect(x, 0, width() - x, height()), Qt::AlignLeft | Qt::AlignVCenter, m_title);
    }
}
