#include "menubar/ui/MenuCombo.h"

#include "menubar/ui/MenuLook.h"

#include <QAbstractItemView>
#include <QKeyEvent>

MenuCombo::MenuCombo(QWidget *parent)
    : QComboBox(parent)
{
    setSizeAdjustPolicy(QComboBox::AdjustToContents);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setFocusPolicy(Qt::StrongFocus);
    MenuLook::setFont(this, 12);
}

bool MenuCombo::takeClosingEscape(const QKeyEvent &press)
{
    if (!m_escapeAt || !press.matches(QKeySequence::Cancel))
        return false;
    // The bridge's copy: posted by the program, not sent by the window system, and
    // without a time stamp.
    const bool copied = !press.spontaneous() && press.timestamp() == 0;
    if (press.timestamp() != *m_escapeAt && !copied)
        return false;
    m_escapeAt.reset();
    return true;
}

void MenuCombo::showPopup()
{
    m_open = true;
    m_escapeAt.reset();
    // Sees the list's keys before the list does (installed again, it stays first).
    view()->installEventFilter(this);
    QComboBox::showPopup();
}

bool MenuCombo::eventFilter(QObject *watched, QEvent *event)
{
    // The list closes on the check for shortcuts that comes before the press; the
    // press that follows carries the same time stamp.
    if (watched == view() && m_open && event->type() == QEvent::ShortcutOverride) {
        const auto *key = static_cast<const QKeyEvent *>(event);
        if (key->matches(QKeySequence::Cancel))
            m_escapeAt = key->timestamp();
    }
    return QComboBox::eventFilter(watched, event);
}

void MenuCombo::hidePopup()
{
    QComboBox::hidePopup();
    if (m_open) {
        m_open = false;
        Q_EMIT listClosed();
    }
}
