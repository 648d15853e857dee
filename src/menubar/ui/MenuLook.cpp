/*
 * Supplies the fonts, colours and two paint helpers behind the menu window's look, and keeps no
 * state between calls. palette() picks or builds the colours for light or dark; text() takes the
 * ink from a palette's WindowText and weakens it by level. setTextLevel(), paintRowWash() and
 * paintFocusRing() get their ink through text(), so they follow whichever palette they are handed
 * or the widget carries.
 */
#include "menubar/ui/MenuLook.h"

#include "platform/AnswerFonts.h"
#include "platform/Appearance.h"

#include <QApplication>
#include <QPainter>
#include <QPainterPath>
#include <QWidget>

namespace MenuLook {

QFont font(qreal points, QFont::Weight weight)
{
    return AnswerFonts::font(points, weight);
}

void setFont(QWidget *widget, qreal points, QFont::Weight weight)
{
    widget->setFont(font(points, weight));
}

QColor text(const QPalette &palette, Level level)
{
    // color() without a group reads the palette's current colour group, so the caller decides
    // whether active, inactive or disabled ink comes back. The alpha set below replaces the ink's
    // own instead of scaling it.
    QColor colour = palette.color(QPalette::WindowText);
    switch (level) {
    case Level::Primary:
        break;
    case Level::Secondary:
        colour.setAlphaF(0.55f);
        break;
    case Level::Tertiary:
        colour.setAlphaF(0.30f);
        break;
    }
    return colour;
}

QColor green(bool dark)
{
    return dark ? QColor(0x32, 0xd7, 0x4b) : QColor(0x28, 0xa7, 0x45);
}

QColor red(bool dark)
{
    return dark ? QColor(0xff, 0x45, 0x3a) : QColor(0xd7, 0x00, 0x15);
}

QColor orange(bool dark)
{
    return dark ? QColor(0xff, 0x9f, 0x0a) : QColor(0xe0, 0x7b, 0x00);
}

QPalette palette(bool dark)
{
    // The desktop's palette, not the application's: that one already follows the appearance.
    const QPalette desktop = Appearance::desktopPalette();
    if (Appearance::paletteIsDark() == dark)
        return desktop;
    // Starting from the desktop's palette keeps its value for the roles not set below, such as
    // Highlight.
    QPalette own = desktop;
    const QColor window = dark ? QColor(0x2b, 0x2b, 0x2d) : QColor(0xf4, 0xf4, 0xf5);
    const QColor ink = dark ? QColor(0xf2, 0xf2, 0xf2) : QColor(0x1d, 0x1d, 0x1f);
    const QColor base = dark ? QColor(0x1f, 0x1f, 0x21) : QColor(0xff, 0xff, 0xff);
    const QColor button = dark ? QColor(0x3a, 0x3a, 0x3c) : QColor(0xe8, 0xe8, 0xea);
    // Active and Inactive get the same colours, so the window does not shift when it loses the
    // focus.
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        own.setColor(group, QPalette::Window, window);
        own.setColor(group, QPalette::WindowText, ink);
        own.setColor(group, QPalette::Base, base);
        own.setColor(group, QPalette::AlternateBase, window);
        own.setColor(group, QPalette::Text, ink);
        own.setColor(group, QPalette::Button, button);
        own.setColor(group, QPalette::ButtonText, ink);
        own.setColor(group, QPalette::ToolTipBase, base);
        own.setColor(group, QPalette::ToolTipText, ink);
        QColor placeholder = ink;
        placeholder.setAlphaF(0.45f);
        own.setColor(group, QPalette::PlaceholderText, placeholder);
        own.setColor(group, QPalette::Light, dark ? button.lighter(130) : QColor(Qt::white));
        own.setColor(group, QPalette::Midlight, dark ? button.lighter(115) : window);
        own.setColor(group, QPalette::Mid, dark ? button.darker(130) : button.darker(115));
        own.setColor(group, QPalette::Dark, dark ? QColor(0x10, 0x10, 0x10) : button.darker(150));
        own.setColor(group, QPalette::Shadow, QColor(0, 0, 0));
    }
    QColor disabled = ink;
    disabled.setAlphaF(0.35f);
    own.setColor(QPalette::Disabled, QPalette::WindowText, disabled);
    own.setColor(QPalette::Disabled, QPalette::ButtonText, disabled);
    own.setColor(QPalette::Disabled, QPalette::Text, disabled);
    own.setColor(QPalette::Disabled, QPalette::Window, window);
    own.setColor(QPalette::Disabled, QPalette::Base, base);
    own.setColor(QPalette::Disabled, QPalette::Button, button);
    // Every role set, so the roles left as the desktop's stay so under the application's.
    own.setResolveMask(~QPalette::ResolveMask(0));
    return own;
}

void setTextLevel(QWidget *widget, const QPalette &window, Level level)
{
    QPalette own = window;
    // Disabled is left out, so a disabled button keeps the window's disabled ink. text() reads the
    // current group, hence a copy switched to each group in turn.
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        QPalette base = window;
        base.setCurrentColorGroup(group);
        const QColor colour = text(base, level);
        own.setColor(group, QPalette::WindowText, colour);
        own.setColor(group, QPalette::ButtonText, colour);
    }
    widget->setPalette(own);
}

void paintRowWash(QPainter &painter, const QWidget *row, bool pressed)
{
    QColor wash = text(row->palette(), Level::Primary);
    wash.setAlphaF(pressed ? 0.10f : 0.05f);
    QPainterPath back;
    back.addRoundedRect(QRectF(row->rect()), 5, 5);
    painter.fillPath(back, wash);
}

void paintFocusRing(QPainter &painter, const QWidget *widget, qreal radius)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(text(widget->palette(), Level::Primary), 2));
    // A pen 2 wide is centred on its path, so the inset of 1 keeps the stroke inside the widget:
    // at a width of 100 the path runs at 1 and 99, and the ink covers 0 to 2 and 98 to 100.
    painter.drawRoundedRect(QRectF(widget->rect()).adjusted(1, 1, -1, -1), radius, radius);
    painter.restore();
}

} // namespace MenuLook
