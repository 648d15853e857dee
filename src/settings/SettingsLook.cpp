#include "settings/SettingsLook.h"

#include "platform/AnswerFonts.h"
#include "platform/Appearance.h"

#include <QCoreApplication>
#include <QPushButton>

QFont SettingsLook::font(qreal points, QFont::Weight weight)
{
    return AnswerFonts::font(points, weight);
}

QPushButton *SettingsLook::button(const QString &title, qreal points)
{
    auto *made = new QPushButton(title);
    made->setFont(font(points));
    made->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return made;
}

QColor SettingsLook::textColor(const QPalette &palette, qreal opacity)
{
    QColor color = palette.color(QPalette::Active, QPalette::Text);
    color.setAlphaF(float(qBound<qreal>(0.0, opacity, 1.0)));
    return color;
}

bool SettingsLook::isDarkPalette(const QPalette &palette)
{
    return palette.color(QPalette::Window).lightness() < palette.color(QPalette::WindowText).lightness();
}

QColor SettingsLook::destructiveText(const QPalette &palette)
{
    return isDarkPalette(palette) ? QColor(255, 180, 171) : QColor(192, 28, 40);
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
    return QCoreApplication::translate("Brindlark", english);
}
