#include "balloon/ui/ReaderQuiet.h"

#include "menubar/ui/SpokenNotice.h"

#include <QAccessible>
#include <QEvent>
#include <QWidget>

namespace {

const char *const kHeld = "brindlark_readerQuiet";

QAccessible::UpdateHandler g_next = nullptr;

void passOn(QAccessibleEvent *event)
{
    if (ReaderQuiet::holds(event->object())) {
        if (event->type() != QAccessible::Focus)
            return;
        // The keyboard is inside: a reader reads this window from now on.
        static_cast<QWidget *>(event->object())->window()->setProperty(kHeld, false);
    }
    if (g_next) {
        g_next(event);
        return;
    }
    // Qt has already given a table its model change before calling here, and its
    // AT-SPI bridge (6.4) takes that event no further: sent again, the table would
    // apply it twice.
    if (event->type() == QAccessible::TableModelChanged)
        return;
    // On to the platform's bridge by Qt's own road, with the handlers out of the way
    // for the call (one installed later may have called this one).
    const QAccessible::UpdateHandler installed = QAccessible::installUpdateHandler(nullptr);
    QAccessible::updateAccessibility(event);
    QAccessible::installUpdateHandler(installed);
}

// Lets everything through once the window is first active.
class ActivationWatch final : public QObject
{
public:
    explicit ActivationWatch(QWidget *window) : QObject(window) { window->installEventFilter(this); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::WindowActivate && watched == parent()) {
            watched->setProperty(kHeld, false);
            watched->removeEventFilter(this);
            deleteLater();
        }
        return false;
    }
};

} // namespace

void ReaderQuiet::holdUntilActive(QWidget *window)
{
    static const bool installed = [] {
        g_next = QAccessible::installUpdateHandler(passOn);
        return true;
    }();
    Q_UNUSED(installed);
    if (window->isActiveWindow() || window->property(kHeld).toBool())
        return;
    window->setProperty(kHeld, true);
    new ActivationWatch(window);
}

bool ReaderQuiet::holds(const QObject *object)
{
    const auto *widget = qobject_cast<const QWidget *>(object);
    if (!widget || widget->isWindow() || qobject_cast<const SpokenNotice *>(widget))
        return false;
    return widget->window()->property(kHeld).toBool();
}
