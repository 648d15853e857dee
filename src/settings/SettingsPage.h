#pragma once

#include <QVBoxLayout>
#include <QWidget>

// A page of the Settings window. It is made when its tab is chosen and updated in
// place by refresh() after every change the controller publishes.
class SettingsPage : public QWidget
{
    Q_OBJECT

public:
    using QWidget::QWidget;

    // Shows the current values: visibility, hints and controls. Writes nothing.
    virtual void refresh() = 0;

protected:
    // The page's column of groups, edge to edge, 22 apart.
    QVBoxLayout *makeColumn()
    {
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(22);
        return column;
    }
};
