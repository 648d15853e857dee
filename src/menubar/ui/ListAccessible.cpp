#include "menubar/ui/ListAccessible.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QComboBox>
#include <QKeySequence>
#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionComboBox>

#include <algorithm>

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

// A closed list that has the keyboard hands the reading focus to its new entry (see
// the class comment). An open list moves the focus through its entries itself, and a
// list without the keyboard (a wheel turned over it, the program setting it) has
// nobody's attention to report to.
void reportNewEntry(QComboBox *list)
{
    if (!QAccessible::isActive() || !list->hasFocus() || list->currentIndex() < 0)
        return;
    if (list->view() && list->view()->isVisible())
        return;
    QAccessibleInterface *entries = QAccessible::queryAccessibleInterface(list->view());
    QAccessibleInterface *entry = entries ? entries->child(list->currentIndex()) : nullptr;
    if (!entry)
        return;
    QAccessibleEvent event(entry, QAccessible::Focus);
    QAccessible::updateAccessibility(&event);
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
    QObject::connect(list, &QComboBox::currentIndexChanged, list, [list] { reportNewEntry(list); });
    // An interface Qt made for the list before it was marked (filling it while
    // assistive technology listens makes one) is made again, now as this one.
    if (QAccessibleInterface *made = QAccessible::queryAccessibleInterface(list);
        made && !dynamic_cast<ListAccessible *>(made))
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
    list->setAccessibleName(label);
}

QString ListAccessible::entry() const
{
    return list()->isEditable() && list()->lineEdit() ? list()->lineEdit()->text() : list()->currentText();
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
        return entry();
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

void *ListAccessible::interface_cast(QAccessible::InterfaceType type)
{
    if (type == QAccessible::TextInterface && childCount() == 1)
        return static_cast<QAccessibleTextInterface *>(this);
    return QAccessibleWidget::interface_cast(type);
}

void ListAccessible::selection(int, int *startOffset, int *endOffset) const
{
    *startOffset = *endOffset = 0;
}

int ListAccessible::selectionCount() const
{
    return 0;
}

void ListAccessible::addSelection(int, int) {}

void ListAccessible::removeSelection(int) {}

void ListAccessible::setSelection(int, int, int) {}

int ListAccessible::cursorPosition() const
{
    return 0;
}

void ListAccessible::setCursorPosition(int) {}

QString ListAccessible::text(int startOffset, int endOffset) const
{
    const QString shown = entry();
    if (startOffset < 0 || endOffset < startOffset || startOffset > shown.size())
        return {};
    return shown.mid(startOffset, endOffset - startOffset);
}

int ListAccessible::characterCount() const
{
    return int(entry().size());
}

QRect ListAccessible::entryRect() const
{
    QStyleOptionComboBox option;
    option.initFrom(list());
    option.editable = list()->isEditable();
    option.currentText = entry();
    return list()->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, list());
}

QRect ListAccessible::characterRect(int offset) const
{
    // Screen readers place the text by its characters (Orca's flat review reads only
    // text it can place): the entry is drawn from the left of the field.
    const QString shown = entry();
    if (offset < 0 || offset >= shown.size())
        return {};
    const QRect field = entryRect();
    const QFontMetrics metrics = list()->fontMetrics();
    const int left = metrics.horizontalAdvance(shown.left(offset));
    const int width = std::max(1, metrics.horizontalAdvance(shown.at(offset)));
    const int top = field.top() + (field.height() - metrics.height()) / 2;
    const QRect local(field.left() + left, top, width, metrics.height());
    return QRect(list()->mapToGlobal(local.topLeft()), local.size());
}

int ListAccessible::offsetAtPoint(const QPoint &point) const
{
    for (int offset = 0; offset < characterCount(); ++offset)
        if (characterRect(offset).contains(point))
            return offset;
    return -1;
}

void ListAccessible::scrollToSubstring(int, int) {}

QString ListAccessible::attributes(int, int *startOffset, int *endOffset) const
{
    *startOffset = 0;
    *endOffset = characterCount();
    return {};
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
