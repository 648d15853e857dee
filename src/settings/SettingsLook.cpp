#include "settings/SettingsLook.h"

#include "platform/AnswerFonts.h"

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
    const QColor window(40, 40, 42);
    const QColor text(236, 236, 238);
    const QColor base(30, 30, 32);
    const QColor button(58, 58, 61);
    QColor disabledText = text;
    disabledText.setAlpha(100);
    QColor placeholder = text;
    placeholder.setAlpha(110);

    QPalette palette;
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        const bool disabled = group == QPalette::Disabled;
        palette.setColor(group, QPalette::Window, window);
        palette.setColor(group, QPalette::WindowText, disabled ? disabledText : text);
        palette.setColor(group, QPalette::Base, base);
        palette.setColor(group, QPalette::AlternateBase, QColor(48, 48, 50));
        palette.setColor(group, QPalette::Text, disabled ? disabledText : text);
        palette.setColor(group, QPalette::Button, button);
        palette.setColor(group, QPalette::ButtonText, disabled ? disabledText : text);
        palette.setColor(group, QPalette::BrightText, Qt::white);
        palette.setColor(group, QPalette::Light, QColor(80, 80, 84));
        palette.setColor(group, QPalette::Midlight, QColor(66, 66, 70));
        palette.setColor(group, QPalette::Mid, QColor(44, 44, 46));
        palette.setColor(group, QPalette::Dark, QColor(20, 20, 22));
        palette.setColor(group, QPalette::Shadow, Qt::black);
        palette.setColor(group, QPalette::Highlight, disabled ? QColor(70, 70, 74) : QColor(10, 110, 220));
        palette.setColor(group, QPalette::HighlightedText, Qt::white);
        palette.setColor(group, QPalette::Link, QColor(110, 170, 255));
        palette.setColor(group, QPalette::LinkVisited, QColor(170, 140, 255));
        palette.setColor(group, QPalette::ToolTipBase, QColor(52, 52, 55));
        palette.setColor(group, QPalette::ToolTipText, text);
        palette.setColor(group, QPalette::PlaceholderText, placeholder);
    }
    return palette;
}

QString SettingsLook::localized(const char *english)
{
    return QCoreApplication::translate("Brindlark", english);
}
