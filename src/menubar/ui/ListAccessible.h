#pragma once

#include <QAccessibleWidget>

class QComboBox;

// How assistive technology hears a pop-up list of the program: by the label of its
// row, with its current entry as its value ("Mode, Balloon"). Qt's own interface
// for a combo box gives its current entry as its name on Linux (it counts on a
// label pointing at the list, which our rows do not have), so two lists on one
// page showing "English" are both heard as "English". Otherwise it behaves as
// Qt's: the list's entries as its child, open and close as its actions.
//
// The entry is also the list's (read-only) text. Qt 6.4's AT-SPI bridge has no
// Selection interface, so a screen reader cannot ask which entry is chosen; Orca
// then reads a combo box's entry from its text, as it does for GTK's. A closed
// list whose entry changes while it has the keyboard (Down, Up, typing) hands the
// reading focus to the new entry, as GTK's list does: the bridge turns Qt's own
// report of the change into events that no screen reader takes the entry from.
class ListAccessible : public QAccessibleWidget, public QAccessibleTextInterface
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

    void *interface_cast(QAccessible::InterfaceType type) override;

    // The current entry as text (none for a list one types into: its field has it).
    void selection(int selectionIndex, int *startOffset, int *endOffset) const override;
    int selectionCount() const override;
    void addSelection(int startOffset, int endOffset) override;
    void removeSelection(int selectionIndex) override;
    void setSelection(int selectionIndex, int startOffset, int endOffset) override;
    int cursorPosition() const override;
    void setCursorPosition(int position) override;
    QString text(int startOffset, int endOffset) const override;
    int characterCount() const override;
    QRect characterRect(int offset) const override;
    int offsetAtPoint(const QPoint &point) const override;
    void scrollToSubstring(int startIndex, int endIndex) override;
    QString attributes(int offset, int *startOffset, int *endOffset) const override;

    QStringList actionNames() const override;
    void doAction(const QString &actionName) override;
    QStringList keyBindingsForAction(const QString &actionName) const override;

private:
    QComboBox *list() const;
    QString entry() const;
    // Where the entry is drawn, in the list's coordinates.
    QRect entryRect() const;
};
