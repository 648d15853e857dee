/*
 * Derives the window's colours from whatever palette is passed in and keeps no state, so a caller
 * gets current colours by asking again after a palette change. Text tones are one colour at
 * different opacities, while reds, oranges and the chosen segment's shade depend on
 * isDarkPalette(). The destructive red is additionally measured against its background and moved
 * in lightness until it reads.
 */
#include "settings/SettingsLook.h"

#include "platform/AnswerFonts.h"
#include "platform/Appearance.h"

#include <QCoreApplication>
#include <QPainter>
#include <QPushButton>

#include <algorithm>
#include <cmath>

QFont SettingsLook::font(qreal points, QFont::Weight weight)
{
    return AnswerFonts::font(points, weight);
}

QPushButton *SettingsLook::button(const QString &title, qreal points)
{
    auto *made = new QPushButton(title);
    made->setFont(font(points));
    // Fixed in both directions keeps a layout from stretching the button past its size hint.
    made->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return made;
}

QColor SettingsLook::textColor(const QPalette &palette, qreal opacity)
{
    // The Active group is named explicitly so that the text keeps its colour when the window loses
    // focus.
    QColor color = palette.color(QPalette::Active, QPalette::Text);
    color.setAlphaF(float(qBound<qreal>(0.0, opacity, 1.0)));
    return color;
}

bool SettingsLook::isDarkPalette(const QPalette &palette)
{
    // Judged by relation, not by a threshold: text lighter than its window means dark, and equal
    // lightness counts as light.
    return palette.color(QPalette::Window).lightness() < palette.color(QPalette::WindowText).lightness();
}

namespace {

// Relative luminance and contrast ratio as the accessibility guidelines define them.
double luminance(const QColor &colour)
{
    const auto channel = [](double value) {
        return value <= 0.03928 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(colour.redF()) + 0.7152 * channel(colour.greenF()) + 0.0722 * channel(colour.blueF());
}

double contrast(const QColor &one, const QColor &two)
{
    const double a = luminance(one);
    const double b = luminance(two);
    // Putting the lighter one on top makes the argument order irrelevant; results run from 1 for
    // equal luminance to 21 for black on white.
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

} // namespace

QColor SettingsLook::destructiveText(const QPalette &palette, const QList<QColor> &fill)
{
    constexpr double readable = 4.5;
    const QColor red = isDarkPalette(palette) ? QColor(255, 180, 171) : QColor(192, 28, 40);
    const auto least = [&fill](const QColor &text) {
        // Starts at the highest possible ratio, so the worst shade decides.
        double ratio = 21.0;
        for (const QColor &shade : fill)
            ratio = std::min(ratio, contrast(text, shade));
        return ratio;
    };
    if (fill.isEmpty() || least(red) >= readable)
        return red;
    // Away from the fill, in the red's own hue: lighter on a fill darker than it.
    double fillLuminance = 0;
    for (const QColor &shade : fill)
        fillLuminance += luminance(shade) / double(fill.size());
    // The direction is chosen once from the average luminance; deciding it per step could make the
    // loop turn back.
    const bool lighter = luminance(red) > fillLuminance;
    const QColor hsl = red.toHsl();
    QColor text = red;
    // The end of the range also stops the loop, so a fill mixing very light and very dark shades
    // may leave the ratio below 4.5. The light appearance's red starts at lightness (192 + 28) / 2
    // = 110, giving at most 110 steps down to black or 145 up to white.
    for (int lightness = hsl.lightness(); least(text) < readable && lightness != (lighter ? 255 : 0);) {
        lightness += lighter ? 1 : -1;
        text = QColor::fromHsl(hsl.hslHue(), hsl.hslSaturation(), lightness).toRgb();
    }
    return text;
}

QColor SettingsLook::chosenSegmentButton(const QPalette &palette)
{
    // The style lightens a dark button more than a light one before it fills a
    // pressed (chosen) one a shade darker.
    return palette.color(QPalette::Button).darker(isDarkPalette(palette) ? 175 : 115);
}

QColor SettingsLook::orange(const QPalette &palette)
{
    return isDarkPalette(palette) ? QColor(255, 159, 10) : QColor(214, 110, 0);
}

QColor SettingsLook::toneColor(const QPalette &palette, Tone tone)
{
    switch (tone) {
    case Tone::Primary:
        return textColor(palette, 0.88);
    case Tone::Secondary:
        return textColor(palette, 0.55);
    case Tone::Tertiary:
        return textColor(palette, 0.3);
    case Tone::Orange:
        return orange(palette);
    }
    return textColor(palette);
}

QPalette SettingsLook::darkPalette()
{
    // The application's own dark palette, so the window and its pop-ups agree.
    return Appearance::plainPalette(true);
}

QString SettingsLook::localized(const char *english)
{
    // Without a matching translation this returns the English text itself.
    return QCoreApplication::translate("Brindlark", english);
}

void SettingsLook::paintFocusRing(QPainter &painter, const QPalette &palette, const QRectF &area, qreal radius)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(textColor(palette), 2));
    // The pen straddles its path, so insetting by half its width keeps the ring inside the area:
    // for x from 0 to 20 the path runs from 1 to 19 and the strokes cover 0 to 2 and 18 to 20.
    painter.drawRoundedRect(area.adjusted(1, 1, -1, -1), radius, radius);
    painter.restore();
}
