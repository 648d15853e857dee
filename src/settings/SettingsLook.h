#pragma once

#include <QColor>
#include <QFont>
#include <QList>
#include <QPalette>
#include <QString>

class QPainter;
class QPushButton;
class QRectF;
class QWidget;

// The Settings window's fonts and colours. Sizes are the design's points, one point
// one logical pixel. Primary, secondary and tertiary colours are the palette's text
// colour at fixed opacities, so they follow light and dark.
namespace SettingsLook {

QFont font(qreal points, QFont::Weight weight = QFont::Normal);

// A push button of the pages: its title in the pages' font, as wide as the title.
QPushButton *button(const QString &title, qreal points = 13);

enum class Tone { Primary, Secondary, Tertiary, Orange };

// The palette's text colour at `opacity`.
QColor textColor(const QPalette &palette, qreal opacity = 1.0);
QColor toneColor(const QPalette &palette, Tone tone);
// The system's orange for warnings, a shade lighter on dark backgrounds.
QColor orange(const QPalette &palette);
bool isDarkPalette(const QPalette &palette);
// The text of a destructive action's button: the appearance's red, lightened (or
// darkened) just enough to read at 4.5:1 on every shade of `fill`, the face the
// style paints under it.
QColor destructiveText(const QPalette &palette, const QList<QColor> &fill);
// The button colour a segmented picker's chosen segment is painted with: its fill
// comes out darker than the others' by at least 1.5:1 in either appearance.
QColor chosenSegmentButton(const QPalette &palette);

// The keyboard focus on the window's own controls: two whole pixels in the text's
// colour round `area`, which stands out from the window as the text does.
void paintFocusRing(QPainter &painter, const QPalette &palette, const QRectF &area, qreal radius);

// The Settings window's palette in the dark appearance (Fusion keeps the light one).
QPalette darkPalette();

// A localized text of the window (the English text is the key).
QString localized(const char *english);

} // namespace SettingsLook
