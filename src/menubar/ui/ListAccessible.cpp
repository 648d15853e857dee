#include "menubar/ui/ListAccessible.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QKeySequence>
#include <QLineEdit>

namespace {

// Marks a list named through nameByLabel: the factory answers for these alone.
constexpr char namedByLabel[] = "brindlarkNamedByLabel";

QAccessibleInterface *createListAccessible(const QString &, QObject *object)
{
    auto *list = qobject_cast<QComboBox *>(object);
    if (!list || !list->property(namedByLabel).toBool())
        return nullptr;
    return new ListAccessible(list);
}

} // namespace

ListAccessible::ListAccessible(QComboBox *list)
    : QAccessibleWidget(list, QAccessible::ComboBox)
{
}

QComboBox *ListAccessible::list() const
{
    return static_cast<QComboBox *>(widget());
}

void ListAccessible::nameByLabel(QComboBox *list, const QString &label)
{
    static const bool installed = [] {
        QAccessible::installFactory(createListAccessible);
        return true;
    }();
    Q_UNUSED(installed);
    list->setProperty(namedByLabel, true);
    // An interface Qt made for the list before it was marked (filling it while
    // assistive technology listens makes one) is made again, now as this one.
    if (QAccessibleInterface *made = QAccessible::queryAccessibleInterface(list);
        made && !dynamic_cast<ListAccessible *>(made))
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
    list->setAccessibleName(label);
}

QString ListAccessible::text(QAccessible::Text t) const
{
    switch (t) {
    case QAccessible::Name: {
        // The row's label (or a label that names the list as its buddy); only a list
        // with neither is heard by its entry, as Qt would.
        const QString own = QAccessibleWidget::text(t);
        return own.isEmpty() ? text(QAccessible::Value) : own;
    }
    case QAccessible::Value:
        return list()->isEditable() && list()->lineEdit() ? list()->lineEdit()->text() : list()->currentText();
    case QAccessible::Accelerator:
        return QKeySequence(Qt::Key_Down).toString(QKeySequence::NativeText);
    default:
        return QAccessibleWidget::text(t);
    }
}

QAccessible::State ListAccessible::state() const
{
    QAccessible::State state = QAccessibleWidget::state();
    state.expandable = true;
    state.expanded = list()->view() && list()->view()->isVisible();
    state.editable = list()->isEditable();
    return state;
}

int ListAccessible::childCount() const
{
    // The entries, and the field of a list one can type into.
    return list()->isEditable() && list()->lineEdit() ? 2 : 1;
}

QAccessibleInterface *ListAccessible::child(int index) const
{
    if (index == 0)
        return QAccessible::queryAccessibleInterface(list()->view());
    if (index == 1 && childCount() == 2)
        return QAccessible::queryAccessibleInterface(list()->lineEdit());
    return nullptr;
}

int ListAccessible::indexOfChild(const QAccessibleInterface *child) const
{
    if (!child)
        return -1;
    if (child->object() == list()->view())
        return 0;
    if (childCount() == 2 && child->object() == list()->lineEdit())
        return 1;
    return -1;
}

QAccessibleInterface *ListAccessible::focusChild() const
{
    // A list one types into keeps the focus for its field.
    if (childCount() == 2)
        return child(1);
    return nullptr;
}

QStringList ListAccessible::actionNames() const
{
    return QStringList{showMenuAction(), pressAction()} + QAccessibleWidget::actionNames();
}

void ListAccessible::doAction(const QString &actionName)
{
    if (actionName == showMenuAction() || actionName == pressAction()) {
        if (list()->view() && list()->view()->isVisible())
            list()->hidePopup();
        else
            list()->showPopup();
        return;
    }
    QAccessibleWidget::doAction(actionName);
}

QStringList ListAccessible::keyBindingsForAction(const QString &actionName) const
{
    if (actionName == showMenuAction() || actionName == pressAction())
        return {QKeySequence(Qt::Key_Down).toString(QKeySequence::NativeText)};
    return QAccessibleWidget::keyBindingsForAction(actionName);
}
