/*
 * Measures and paints a capsule holding a name, an optional count and an optional cross. The size
 * hint and the paint walk the same parts with the same fonts and gaps, so a change to one must be
 * made in the other. The active flag is fixed at construction and picks the colours, the cross and
 * the checked state.
 */
#include "balloon/ui/TopicChip.h"

#include "balloon/ui/BalloonStyle.h"
#include "platform/Symbols.h"

#include <QFontMetricsF>
#include <QLocale>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

// The history window's colour names map onto the answer palette: its accent fill
// is the marker, the ink on it onMarker, and its surface the raised fill.
namespace {
constexpr int padding = 9;
constexpr int spacing = 5;
constexpr int crossSide = 8;
} // namespace

TopicChip::TopicChip(const QString &name, std::optional<int> count, bool active, QWidget *parent)
    : QAbstractButton(parent)
    , m_name(name)
    , m_count(count)
    , m_active(active)
    , m_nameFont(BalloonStyle::systemFont(11.5, QFont::Medium))
    , m_countFont(BalloonStyle::systemFont(10, QFont::DemiBold))
{
    setText(name);
    setAccessibleName(name);
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::ArrowCursor);
    setFixedHeight(chipHeight);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void TopicChip::setFocusable(bool focusable)
{
    setFocusPolicy(focusable ? Qt::StrongFocus : Qt::NoFocus);
}

void TopicChip::setFilterToggle(bool toggle)
{
    // Checkable has to come first, because a button that is not checkable ignores setChecked.
    setCheckable(toggle);
    setChecked(toggle && m_active);
}

QString TopicChip::countText() const
{
    return m_count ? QLocale().toString(*m_count) : QString();
}

QSize TopicChip::sizeHint() const
{
    // Each optional part brings its own gap: a name of 40 with a count of 12 and the cross gives
    // 18 + 40 + 5 + 12 + 5 + 8 = 88.
    qreal width = 2 * padding + QFontMetricsF(m_nameFont).horizontalAdvance(m_name);
    if (showsCount())
        width += spacing + QFontMetricsF(m_countFont).horizontalAdvance(countText());
    if (showsCross())
        width += spacing + crossSide;
    return {int(std::ceil(width)), chipHeight};
}

void TopicChip::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF area(rect());
    QPainterPath capsule;
    capsule.addRoundedRect(area, area.height() / 2, area.height() / 2);
    painter.fillPath(capsule, BalloonStyle::color(m_active ? Palette::marker() : Palette::raised()));

    if (hasFocus()) {
        QPainterPath ring;
        // Inset by half the 1.5 pen, so the whole stroke stays inside the capsule.
        const QRectF inner = area.adjusted(0.75, 0.75, -0.75, -0.75);
        ring.addRoundedRect(inner, inner.height() / 2, inner.height() / 2);
        painter.setPen(QPen(BalloonStyle::color(m_active ? Palette::onMarker() : Palette::accent()), 1.5));
        painter.drawPath(ring);
    }

    QColor ink = BalloonStyle::color(m_active ? Palette::onMarker() : Palette::secondary());
    // A press dims the name and the cross; the count picks its own colour below.
    if (isDown())
        ink.setAlphaF(ink.alphaF() * 0.6f);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    qreal x = padding;
    // Gives the left edge of the next part and moves x past it, so calls must follow reading
    // order. Right to left in a chip 88 wide, a name of 40 lands at 88 - 9 - 40 = 39 and a count
    // of 12 then at 88 - 54 - 12 = 22.
    auto place = [&](qreal w) {
        const qreal left = rtl ? width() - x - w : x;
        x += w + spacing;
        return left;
    };
    const qreal nameWidth = QFontMetricsF(m_nameFont).horizontalAdvance(m_name);
    painter.setFont(m_nameFont);
    painter.setPen(ink);
    // The rectangle has a spare pixel for rounding, but place gets the measured width, so the gaps
    // still match sizeHint.
    painter.drawText(QRectF(place(nameWidth), 0, nameWidth + 1, height()), Qt::AlignLeft | Qt::AlignVCenter, m_name);
    if (showsCount()) {
        const QString text = countText();
        const qreal w = QFontMetricsF(m_countFont).horizontalAdvance(text);
        painter.setFont(m_countFont);
        painter.setPen(m_active ? BalloonStyle::color(Palette::onMarker(), 0.7) : BalloonStyle::color(Palette::muted()));
        painter.drawText(QRectF(place(w), 0, w + 1, height()), Qt::AlignLeft | Qt::AlignVCenter, text);
    }
    if (showsCross()) {
        const QRectF cross(place(crossSide), (height() - crossSide) / 2.0, crossSide, crossSide);
        painter.drawPixmap(cross.toRect(),
                           Symbols::pixmap(QStringLiteral("xmark"), cross.size().toSize(), devicePixelRatioF(), ink));
    }
}
