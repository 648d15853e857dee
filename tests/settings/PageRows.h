#pragma once

#include "settings/Row.h"
#include "settings/SettingsGroup.h"

#include <QLabel>
#include <QPushButton>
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

// Every label's text and every button (as "[title]", "[title off]" when disabled)
// that `root` would show, in widget order.
inline QStringList shownTexts(const QWidget *root)
{
    QStringList texts;
    const QList<QWidget *> all = root->findChildren<QWidget *>();
    for (QWidget *widget : all) {
        if (!widget->isVisibleTo(root))
            continue;
        if (auto *label = qobject_cast<QLabel *>(widget))
            texts << label->text();
        else if (auto *button = qobject_cast<QPushButton *>(widget))
            texts << QStringLiteral("[%1%2]").arg(button->text(), button->isEnabled() ? QString() : QStringLiteral(" off"));
    }
    return texts;
}
