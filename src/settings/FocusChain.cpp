#include "settings/FocusChain.h"

#include <QLayout>
#include <QLineEdit>
#include <QList>
#include <QScrollArea>
#include <QWidget>

namespace FocusChain {

namespace {

void collect(QWidget *widget, QList<QWidget *> &order);

void collect(QLayout *layout, QList<QWidget *> &order)
{
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem *item = layout->itemAt(i);
        if (QLayout *inner = item->layout())
            collect(inner, order);
        else if (QWidget *child = item->widget(); child && !child->isWindow())
            collect(child, order);
    }
}

void collect(QWidget *widget, QList<QWidget *> &order)
{
    // Controls that take only a click are placed too: an option of a group that is
    // not chosen becomes the group's Tab stop when it is chosen.
    if (!widget->isWindow() && widget->focusPolicy() != Qt::NoFocus)
        order.append(widget);
    // A scroll area's page sits in its viewport, outside any layout.
    if (auto *scroll = qobject_cast<QScrollArea *>(widget)) {
        if (scroll->widget())
            collect(scroll->widget(), order);
        return;
    }
    if (QLayout *layout = widget->layout())
        collect(layout, order);
}

} // namespace

void followLayouts(QWidget *widget)
{
    if (!widget)
        return;
    QList<QWidget *> order;
    collect(widget->window(), order);
    for (qsizetype i = 1; i < order.size(); ++i)
        QWidget::setTabOrder(order.at(i - 1), order.at(i));
}

bool holds(const QWidget *control)
{
    if (!control)
        return false;
    const QWidget *focus = control->window()->focusWidget();
    return focus && (focus == control || control->isAncestorOf(focus));
}

bool release(QWidget *control)
{
    if (!holds(control))
        return false;
    control->window()->focusWidget()->clearFocus();
    return true;
}

void placeCursor(QLineEdit *field)
{
    field->setCursorPosition(field->cursorPosition());
}

} // namespace FocusChain
