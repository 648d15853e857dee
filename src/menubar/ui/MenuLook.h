#pragma once

#include <QColor>
#include <QFont>
#include <QPalette>

class QPainter;
class QWidget;

// The menu window's and the mode panel's look: fonts from design point sizes
// (one point is one logical pixel), the text levels, the system colours in their
// light and dark values, and a palette for the desktop's appearance.
namespace MenuLook {

enum class Level { Primary, Secondary, Tertiary };

QFont font(qreal points, QFont::Weight weight = QFont::Normal);
void setFont(QWidget *widget, qreal points, QFont::Weight weight = QFont::Normal);

// The text colour at full, 55% and 30% strength.
QColor text(const QPalette &palette, Level level);
QColor green(bool dark);
QColor red(bool dark);
QColor orange(bool dark);

// The palette for the appearance: the desktop's own when its lightness agrees,
// else a plain light or dark one.
QPalette palette(bool dark);

// Sets the widget's text colours (window text, button text) to a level of the
// window's palette.
void setTextLevel(QWidget *widget, const QPalette &window, Level level);

// The rounded wash behind a clickable row: faint under the pointer, stronger while
// pressed. The painter's render hints are the caller's.
void paintRowWash(QPainter &painter, const QWidget *row, bool pressed);

// The keyboard focus on the window's own flat controls: two whole pixels in the
// text's colour round the widget, which stands out from the window as the text
// does (the highlight colour was too faint to see).
void paintFocusRing(QPainter &painter, const QWidget *widget, qreal radius = 5);

} // namespace MenuLook
