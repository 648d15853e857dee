/*
 * Gives Qt an accessible interface for scroll areas that works out its children at each question.
 * install() registers the factory that makes it, and childCount(), child(), indexOfChild() and
 * childAt() all go through parts(), so they agree on the order: viewport, scroll bar containers,
 * corner widget. An index holds only until a bar or the corner shows or hides.
 */
#include "balloon/ui/ScrollAreaAccessible.h"

#include <QAbstractScrollArea>
#include <QScrollBar>

namespace {

QAccessibleInterface *createScrollAreaAccessible(const QString &className, QObject *object)
{
    // Asked with each class name up the hierarchy: Qt's factory answers first for the
    // classes it has its own interface for, which come earlier in the chain.
    if (className != QLatin1String("QScrollArea") && className != QLatin1String("QAbstractScrollArea"))
        return nullptr;
    auto *area = qobject_cast<QAbstractScrollArea *>(object);
    return area ? new ScrollAreaAccessible(area) : nullptr;
}

} // namespace

ScrollAreaAccessible::ScrollAreaAccessible(QAbstractScrollArea *area)
    : QAccessibleWidget(area, QAccessible::Client)
{
}

void ScrollAreaAccessible::install()
{
    // The static makes a second call harmless: the factory is added once.
    static const bool installed = [] {
        QAccessible::installFactory(createScrollAreaAccessible);
        return true;
    }();
    Q_UNUSED(installed);
}

QAbstractScrollArea *ScrollAreaAccessible::area() const
{
    return static_cast<QAbstractScrollArea *>(widget());
}

QWidgetList ScrollAreaAccessible::parts() const
{
    QWidgetList found;
    // The interface can outlive its widget, and area() is then null.
    if (!area())
        return found;
    if (QWidget *viewport = area()->viewport())
        found << viewport;
    // A scroll bar sits in a container of Qt's, which is the child.
    for (const QScrollBar *bar : {area()->horizontalScrollBar(), area()->verticalScrollBar()})
        if (bar && bar->isVisible() && bar->parentWidget())
            found << bar->parentWidget();
    if (QWidget *corner = area()->cornerWidget(); corner && corner->isVisible())
        found << corner;
    return found;
}

bool ScrollAreaAccessible::isValid() const
{
    return QAccessibleWidget::isValid() && area() && area()->viewport();
}

int ScrollAreaAccessible::childCount() const
{
    return int(parts().size());
}

QAccessibleInterface *ScrollAreaAccessible::child(int index) const
{
    const QWidgetList all = parts();
    // With both bars showing, index 2 is the vertical one; if a bar hides before the call, the
    // same index gives null.
    return index >= 0 && index < all.size() ? QAccessible::queryAccessibleInterface(all.at(index)) : nullptr;
}

int ScrollAreaAccessible::indexOfChild(const QAccessibleInterface *child) const
{
    // The widget check is what allows the static cast below. A widget that is not among the parts
    // also gives -1.
    if (!child || !child->object() || !child->object()->isWidgetType())
        return -1;
    return int(parts().indexOf(static_cast<QWidget *>(child->object())));
}

QAccessibleInterface *ScrollAreaAccessible::childAt(int x, int y) const
{
    if (!area() || !area()->isVisible())
        return nullptr;
    // Qt asks in screen coordinates, so each part's rectangle is mapped to them first.
    for (QWidget *part : parts())
        if (QRect(part->mapToGlobal(QPoint(0, 0)), part->size()).contains(x, y))
            return QAccessible::queryAccessibleInterface(part);
    return nullptr;
}
