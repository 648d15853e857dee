/*
 * Takes a snapshot of the screens' geometry and finds the one under a point.
 */
#include "platform/ScreenArea.h"

#include <QGuiApplication>
#include <QScreen>

QList<ScreenArea> ScreenArea::current()
{
    QList<ScreenArea> areas;
    QScreen *primary = QGuiApplication::primaryScreen();
    if (primary)
        areas.append({primary->geometry(), primary->availableGeometry()});
    const QList<QScreen *> screens = QGuiApplication::screens();
    for (QScreen *screen : screens)
        if (screen != primary)
            areas.append({screen->geometry(), screen->availableGeometry()});
    return areas;
}

// The result points into the caller's list, so it is valid only while that list lives unchanged. A
// point in a gap between screens gets the first entry.
const ScreenArea *ScreenArea::under(const QPoint &point, const QList<ScreenArea> &screens)
{
    for (const ScreenArea &screen : screens)
        if (screen.frame.contains(point))
            return &screen;
    return screens.isEmpty() ? nullptr : &screens.first();
}
