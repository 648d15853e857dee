#pragma once

#include "settings/Row.h"
#include "settings/SettingsGroup.h"

#include <QStringList>
#include <QWidget>

// The row under `root` with this label.
inline Row *rowNamed(const QWidget *root, const QString &label)
{
    const QList<Row *> rows = root->findChildren<Row *>();
    for (Row *row : rows)
        if (row->label() == label)
            return row;
    return nullptr;
}

// The labels of the rows the page would show, in widget order.
inline QStringList shownRows(const QWidget *page)
{
    QStringList labels;
    const QList<Row *> rows = page->findChildren<Row *>();
    for (Row *row : rows)
        if (row->isVisibleTo(page))
            labels << row->label();
    return labels;
}

// The titles of the groups the page would show, in widget order.
inline QStringList shownGroups(const QWidget *page)
{
    QStringList titles;
    const QList<SettingsGroup *> groups = page->findChildren<SettingsGroup *>();
    for (SettingsGroup *group : groups)
        if (group->isVisibleTo(page))
            titles << group->title();
    return titles;
}
