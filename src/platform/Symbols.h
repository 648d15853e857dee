#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QString>
#include <QStringList>

// Named symbols ("xmark", "pin.fill", "highlighter", …) as icons. One table maps each
// name the program shows to a monochrome picture: a symbolic icon of the Adwaita set
// (a package dependency, read from its files so the user's icon theme cannot change
// the look) or an SVG drawn for Brindlark and compiled in. Symbols are drawn in one
// colour: the given tint, else the palette's text colour when painted, so they follow
// light and dark themes. Main thread only.
class Symbols
{
public:
    // The icon for a name; a null icon when the name is not in the table or its
    // picture cannot be found.
    static QIcon icon(const QString &name, const QColor &tint = QColor());
    // The symbol drawn at `size` logical pixels for a screen of the given pixel ratio.
    static QPixmap pixmap(const QString &name, const QSize &size, qreal devicePixelRatio = 1.0,
                          const QColor &tint = QColor());

    // Whether the table knows the name.
    static bool contains(const QString &name);
    // Whether the name's picture exists and is a readable SVG.
    static bool resolves(const QString &name);
    // Every name in the table, sorted.
    static QStringList names();

    // Adds a name or replaces its picture. `picture` is an Adwaita icon name
    // ("view-pin-symbolic"), a resource path (":/symbols/x.svg") or an absolute file
    // path. `slashed` draws a slash across the picture (for the "….slash" symbols).
    static void add(const QString &name, const QString &picture, bool slashed = false);

    // The file a picture name resolves to for the given writing direction (an "-rtl"
    // variant when one exists and the direction is right to left); empty when none.
    static QString pictureFile(const QString &name, Qt::LayoutDirection direction = Qt::LeftToRight);
};
