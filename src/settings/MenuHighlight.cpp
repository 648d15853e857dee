#include "settings/MenuHighlight.h"

#include <QEvent>
#include <QMenu>

namespace MenuHighlight {

namespace {

// The first item that shows, is enabled and no separator.
QAction *firstItem(const QMenu *menu)
{
    const QList<QAction *> actions = menu->actions();
    for (QAction *action : actions)
        if (action->isVisible() && action->isEnabled() && !action->isSeparator())
            return action;
    return nullptr;
}

// Watches its menu's show. The menu has its items by then (pages fill their menus as
// they are about to show) and has placed them.
class OnOpen final : public QObject
{
public:
    explicit OnOpen(QMenu *menu)
        : QObject(menu)
    {
        menu->installEventFilter(this);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show) {
            auto *menu = static_cast<QMenu *>(watched);
            if (!menu->activeAction())
                if (QAction *first = firstItem(menu))
                    menu->setActiveAction(first);
        }
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

void firstItemOnOpen(QMenu *menu)
{
    new OnOpen(menu);
}

} // namespace MenuHighlight
