/*
 * Builds each colour on the first call and returns the same object afterwards.
 */
#include "core/AccentColors.h"

const QColor &markerYellow()
{
    static const QColor colour = QColor::fromRgbF(1.0f, 0.85f, 0.3f, 1.0f);
    return colour;
}

const QColor &markerInk()
{
    static const QColor colour = QColor::fromRgbF(0.16f, 0.13f, 0.02f, 1.0f);
    return colour;
}
