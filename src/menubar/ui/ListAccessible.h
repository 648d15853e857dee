#pragma once

#include <QAccessibleWidget>

class QComboBox;

// How assistive technology hears a pop-up list of the program: by the label of its
// row, with its current entry as its value ("Mode, Balloon"). Qt's own interface
// for a combo box gives its current entry as its name on Linux (it counts on a
// label pointing at the list, which our rows do not have), so two lists on one
// page showing "English" are both heard as "English". Otherwise it behaves as
// Qt's: the list's entries as its child, open and close as its actions.
class ListAccessible : public QAccessibleWidget
{
public:
    explicit ListAccessible(QComboBox *list);

    // Names the list by its row's label and makes it heard through this interface.
    // Call it once, as the list is made.
    static void nameByLabel(QComboBox *list, const QString &label);

    QString text(QAccessible::Text t) const override;
    QAccessible::State state() const override;
    int childCount() const override;
    QAccessibleInterface *child(int index) const override;
    int indexOfChild(const QAccessibleInterface *child) const override;
    QAccessibleInterface *focusChild() const override;

    QStringList actionNames() const override;
    void doAction(const QString &actionName) override;
    QStringList keyBindingsForAction(const QString &actionName) const override;

private:
    QComboBox *list() const;
};
