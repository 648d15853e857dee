#include "menubar/ui/MenuWindow.h"

#include "app/AppModel.h"
#include "core/AppLanguage.h"
#include "menubar/MenuPlacement.h"
#include "menubar/ui/MenuCombo.h"
#include "platform/Log.h"
#include "platform/ScreenArea.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {

// A press outside closes the pop-up before the tray reports the same click as
// an activation: within this time, that activation only closes.
constexpr qint64 reopenGuardMs = 300;

} // namespace

MenuWindow::MenuWindow(AppModel &model, std::function<void()> quit, MenuView::Opener opener, QWidget *parent)
    : QWidget(parent, Qt::Popup)
    , m_model(model)
    , m_view(new MenuView(model, std::move(quit), std::move(opener), this))
{
    setObjectName(QStringLiteral("menuWindow"));
    setWindowTitle(QStringLiteral("Brindlark"));
    // The click that closes the window is not handed on to the tray icon under it.
    setAttribute(Qt::WA_NoMouseReplay);
    setLayoutDirection(AppLanguage::appLayoutDirection());
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_view);
    connect(m_view, &MenuView::closeRequested, this, &QWidget::hide);
    connect(m_view, &MenuView::contentChanged, this, [this] {
        if (isVisible())
            place();
    });
    // Hiding the icon (a mode picked here) closes the window that hangs from it.
    connect(&m_model, &AppModel::showMenuBarIconChanged, this, [this] {
        if (!m_model.showMenuBarIcon())
            hide();
    });
}

void MenuWindow::toggle(const QRect &icon, const QPoint &pointer)
{
    if (isVisible()) {
        hide();
        return;
    }
    if (m_hiddenAt.isValid() && m_hiddenAt.elapsed() < reopenGuardMs)
        return;
    open(icon, pointer);
}

bool MenuWindow::open(const QRect &icon, const QPoint &pointer)
{
    m_icon = icon;
    m_pointer = pointer;
    if (ScreenArea::current().isEmpty()) {
        appLogger().error(QStringLiteral("no screen to open the menu window on"));
        return false;
    }
    m_view->opened();
    place();
    show();
    raise();
    activateWindow();
    m_view->askBox()->setFocus(Qt::PopupFocusReason);
    return true;
}

void MenuWindow::place()
{
    const QSize wanted(MenuView::columnWidth, m_view->naturalHeight());
    const std::optional<MenuPlacement::Result> where =
        MenuPlacement::place(wanted, m_icon, m_pointer, ScreenArea::current());
    if (!where || where->geometry == geometry())
        return;
    setFixedSize(where->geometry.size());
    move(where->geometry.topLeft());
}

bool MenuWindow::event(QEvent *event)
{
    // The check for shortcuts of an Escape from the window system (it has a time
    // stamp, unlike the bridge's copy) while no list is open begins a new press.
    // (The check of an Escape that closes a list goes to the list.)
    if (event->type() == QEvent::ShortcutOverride && static_cast<QKeyEvent *>(event)->timestamp() != 0
        && static_cast<QKeyEvent *>(event)->matches(QKeySequence::Cancel)) {
        const QList<MenuCombo *> lists = m_view->findChildren<MenuCombo *>();
        for (MenuCombo *list : lists)
            if (!list->isListOpen())
                list->forgetClosingEscape();
    }
    return QWidget::event(event);
}

void MenuWindow::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        // The Escape that closed an open list of the window closes only that list.
        const QList<MenuCombo *> lists = m_view->findChildren<MenuCombo *>();
        for (MenuCombo *list : lists)
            if (list->takeClosingEscape(*event))
                return;
        hide();
        return;
    }
    QWidget::keyPressEvent(event);
}

void MenuWindow::hideEvent(QHideEvent *event)
{
    m_hiddenAt.start();
    QWidget::hideEvent(event);
}
