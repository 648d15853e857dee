#pragma once

#include <QList>
#include <QPoint>
#include <QRect>

// One screen as the placement rules see it, in global logical coordinates
// (origin at the top left of the virtual desktop, y downward).
struct ScreenArea
{
    QRect frame;     // the whole screen
    QRect available; // without panels and docks

    bool operator==(const ScreenArea &) const = default;

    // The screens now, the primary (main) screen first.
    static QList<ScreenArea> current();
    // The first screen whose frame holds the point, else the first (main)
    // screen; nullptr when there is no screen at all.
    static const ScreenArea *under(const QPoint &point, const QList<ScreenArea> &screens);
};
