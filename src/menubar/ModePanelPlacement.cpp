#include "menubar/ModePanelPlacement.h"

#include <QRect>

namespace ModePanelPlacement {

QPoint place(const QSize &size, const QPoint &pointer, const QList<ScreenArea> &screens)
{
    const ScreenArea *screen = ScreenArea::under(pointer, screens);
    const QRect area = screen ? screen->available : QRect(0, 0, 1440, 900);
    const int x = area.x() + area.width() / 2 - size.width() / 2;
    const int y = area.y() + area.height() - aboveBottom - size.height();
    return {x, y};
}

} // namespace ModePanelPlacement
