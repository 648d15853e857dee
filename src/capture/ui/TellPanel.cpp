#include "capture/ui/TellPanel.h"

#include "capture/ui/KeyPanel.h"
#include "capture/ui/TellView.h"
#include "core/AppLanguage.h"
#include "platform/FloatingWindow.h"
#include "platform/TimerSource.h"

#include <QCursor>
#include <QLineEdit>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

namespace {

// The first editable text field, depth first in child order.
QLineEdit *firstTextField(QWidget *widget)
{
    if (auto *field = qobject_cast<QLineEdit *>(widget); field && !field->isReadOnly() && field->isEnabled())
        return field;
    const QList<QWidget *> children = widget->findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
    for (QWidget *child : children)
        if (QLineEdit *found = firstTextField(child))
            return found;
    return nullptr;
}

} // namespace

TellPanel::TellPanel(TimerSource &timers, QObject *parent)
    : QObject(parent)
    , m_secondFocusAttempt(timers.makeTimer([this] { focusField(); }))
{
}

TellPanel::~TellPanel()
{
    delete m_panel;
}

QPoint TellPanel::placement(const QSize &size, const QPoint &pointer, const QList<ScreenArea> &screens)
{
    const ScreenArea *screen = ScreenArea::under(pointer, screens);
    const QRect area = screen ? screen->available : QRect(0, 0, 1440, 900);
    const double centreX = area.left() + area.width() / 2.0;
    const double lowerEdge = area.top() + 0.3 * area.height();
    return {int(std::lround(centreX - size.width() / 2.0)), int(std::lround(lowerEdge)) - size.height()};
}

void TellPanel::show()
{
    close();

    auto *panel = new KeyPanel;
    // Its one name, for the window manager and for a screen reader alike.
    panel->setWindowTitle(tr("Tell Brindlark"));
    panel->setLayoutDirection(AppLanguage::appLayoutDirection());
    auto *view = new TellView(panel);
    view->setNotes(m_notes);
    auto *layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view);
    panel->setFixedSize(panel->sizeHint());

    connect(view, &TellView::submitted, this, [this](const QString &text) {
        close();
        if (onAsk)
            onAsk(text);
    });
    connect(view, &TellView::cancelled, this, &TellPanel::close);
    connect(panel, &KeyPanel::resignedActive, this, &TellPanel::close);

    panel->winId();
    FloatingWindow::keepOnEveryWorkspace(panel->windowHandle());
    panel->move(placement(panel->size(), QCursor::pos(), ScreenArea::current()));
    m_panel = panel;
    m_view = view;
    panel->show();
    // Qt asks the window manager with the time of the last input event it saw;
    // for the hot key that is the key press, which focus-stealing prevention accepts.
    panel->activateWindow();

    QTimer::singleShot(0, panel, [this] { focusField(); });
    m_secondFocusAttempt->start(secondFocusAttemptMs, false);
}

void TellPanel::close()
{
    m_secondFocusAttempt->stop();
    KeyPanel *panel = m_panel;
    if (!panel)
        return;
    m_panel = nullptr;
    m_view = nullptr;
    // No more reports from this panel: hiding it deactivates it.
    disconnect(panel, nullptr, this, nullptr);
    if (QWidget *content = panel->findChild<TellView *>())
        disconnect(content, nullptr, this, nullptr);
    panel->hide();
    panel->deleteLater();
}

void TellPanel::toggle()
{
    if (isOpen())
        close();
    else
        show();
}

void TellPanel::setStandingNotes(const QStringList &notes)
{
    m_notes = notes;
    if (m_view)
        m_view->setNotes(notes);
}

void TellPanel::focusField()
{
    if (!m_panel || !m_panel->isVisible())
        return;
    if (qobject_cast<QLineEdit *>(m_panel->focusWidget()))
        return;
    if (QLineEdit *field = firstTextField(m_panel))
        field->setFocus(Qt::OtherFocusReason);
}
