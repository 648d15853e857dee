/*
 * Resolves palette colours for the current appearance and builds the labels, fonts and focus ring
 * that use them. tint() stores a dark and a light value on the widget as dynamic properties, so
 * retint() can pick the other one after a switch without a list of widgets. A colour set through
 * setTextColor() alone leaves nothing for retint() to reapply.
 */
#include "balloon/ui/BalloonStyle.h"

#include "platform/Appearance.h"

#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>
#include <QVariant>
#include <QWidget>

#include <algorithm>

namespace BalloonStyle {

bool dark()
{
    return Appearance::shared().isDark();
}

QColor color(const Palette::Color &color, qreal opacity)
{
    QColor value = color.resolve(dark());
    // Multiplies the colour's own alpha: 0.5 at opacity 0.5 gives 0.25.
    value.setAlphaF(float(value.alphaF() * opacity));
    return value;
}

void setTextColor(QWidget *widget, const QColor &color)
{
    QPalette palette = widget->palette();
    for (const auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        palette.setColor(role, color);
    widget->setPalette(palette);
}

namespace {
constexpr const char *darkKey = "balloonTintDark";
constexpr const char *lightKey = "balloonTintLight";

void applyTint(QWidget *widget)
{
    const QVariant value = widget->property(dark() ? darkKey : lightKey);
    // A widget without the property was not tinted and keeps its palette.
    if (value.isValid())
        setTextColor(widget, value.value<QColor>());
}
} // namespace

void tint(QWidget *widget, const Palette::Color &color, qreal opacity)
{
    QColor darkValue = color.dark;
    darkValue.setAlphaF(float(darkValue.alphaF() * opacity));
    QColor lightValue = color.light;
    lightValue.setAlphaF(float(lightValue.alphaF() * opacity));
    widget->setProperty(darkKey, darkValue);
    widget->setProperty(lightKey, lightValue);
    applyTint(widget);
}

void retint(QWidget *root)
{
    // findChildren() searches every level below root but leaves out root itself.
    applyTint(root);
    const auto children = root->findChildren<QWidget *>();
    for (QWidget *child : children)
        applyTint(child);
    root->update();
}

QLabel *label(const QFont &font, QWidget *parent, bool wrap)
{
    auto *label = new QLabel(parent);
    label->setFont(font);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(wrap);
    return label;
}

QFont systemFont(qreal points, QFont::Weight weight)
{
    return AnswerFonts::font(points, weight, AnswerFonts::Design::Default);
}

void drawFocusRing(QPainter &painter, const QRectF &area, qreal radius)
{
    constexpr qreal width = 1.5;
    // The pen straddles its path: an inset of half its width, 0.75, keeps the stroke inside area.
    const QRectF inner = area.adjusted(width / 2, width / 2, -width / 2, -width / 2);
    // The radius shrinks with the inset: 14 becomes 13.25, and anything under 0.75 stops at 0. A
    // capsule 20 high gets 18.5 / 2 = 9.25.
    const qreal r = radius < 0 ? inner.height() / 2 : std::max(radius - width / 2, 0.0);
    QPainterPath ring;
    ring.addRoundedRect(inner, r, r);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(color(Palette::accent()), width));
    painter.drawPath(ring);
    painter.restore();
}

} // namespace BalloonStyle
