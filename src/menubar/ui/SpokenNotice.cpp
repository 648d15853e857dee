#include "menubar/ui/SpokenNotice.h"

#include <QAccessible>
#include <QAccessibleWidget>

namespace {

QAccessibleInterface *noticeAccessible(const QString &className, QObject *object)
{
    if (className != QLatin1String("SpokenNotice") || !qobject_cast<SpokenNotice *>(object))
        return nullptr;
    return new QAccessibleWidget(static_cast<QWidget *>(object), QAccessible::Notification);
}

} // namespace

SpokenNotice::SpokenNotice(QWidget *parent)
    : QWidget(parent)
{
    static const bool installed = [] {
        QAccessible::installFactory(noticeAccessible);
        return true;
    }();
    Q_UNUSED(installed);
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // No room taken: it sits in no layout, and at no size.
    setGeometry(0, 0, 0, 0);
    hide();
}

void SpokenNotice::say(const QString &title, const QString &text)
{
    // Each setting is an event to every screen reader: only what changes is set.
    if (accessibleName() != title)
        setAccessibleName(title);
    if (accessibleDescription() != text)
        setAccessibleDescription(text);
    // Readers speak a notice as it becomes showing: each one is shown anew.
    hide();
    show();
}
