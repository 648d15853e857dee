#pragma once

#include <QFont>

// The fonts of answer text. Sizes are given in points of the original design; one
// point is one logical pixel here, whatever the screen's dots per inch, so a
// 17-point paragraph is 17 logical pixels tall on every desktop. Fractional sizes
// are kept (20.25 stays 20.25, it is not rounded to 20).
//
// Families: the desktop's general font for the default design; Noto Serif (or
// DejaVu Serif) for the serif design; DejaVu Sans Mono for the monospaced design.
// Debian ships all of them (fonts-noto-core, fonts-dejavu-core).
class AnswerFonts
{
public:
    enum class Design { Default, Serif, Monospaced };

    static QFont font(qreal points, QFont::Weight weight = QFont::Normal, Design design = Design::Default);

    // The logical pixel size a font made here draws at.
    static qreal pixelSize(const QFont &font);
    // Qt point size that draws at `pixels` logical pixels.
    static qreal pointSizeForPixels(qreal pixels);
};
