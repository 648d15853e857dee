#pragma once

#include "balloon/Palette.h"
#include "platform/AnswerFonts.h"

#include <QColor>
#include <QFont>

class QLabel;
class QPainter;
class QRectF;
class QWidget;

// Small helpers shared by the balloon's widgets: the appearance in force, text
// colours and the label style of the balloon's chrome.
namespace BalloonStyle {

// The desktop's appearance now (Appearance::shared()).
bool dark();
// A palette colour for the appearance now, faded by opacity.
QColor color(const Palette::Color &color, qreal opacity = 1.0);
// Draws the widget's text in the colour (a QLabel's or a button's).
void setTextColor(QWidget *widget, const QColor &color);
// Draws the widget's text in a palette colour, and again in the right value of
// it after each switch of appearance (retint).
void tint(QWidget *widget, const Palette::Color &color, qreal opacity = 1.0);
// Applies the appearance now to every widget under root that tint() coloured.
void retint(QWidget *root);
// A label of the balloon's chrome: one line unless wrap, in the font and colour.
QLabel *label(const QFont &font, QWidget *parent = nullptr, bool wrap = false);
// The system font at a point size of the design (one point is one logical pixel).
QFont systemFont(qreal points, QFont::Weight weight = QFont::Normal);
// The ring a control of the balloon shows while it has the keyboard focus: the
// accent colour just inside the control's rounded outline (a radius of -1 draws a capsule).
void drawFocusRing(QPainter &painter, const QRectF &area, qreal radius);

} // namespace BalloonStyle
