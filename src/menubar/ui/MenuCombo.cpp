#include "menubar/ui/MenuCombo.h"

#include "menubar/ui/MenuLook.h"

MenuCombo::MenuCombo(QWidget *parent)
    : QComboBox(parent)
{
    setSizeAdjustPolicy(QComboBox::AdjustToContents);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setFocusPolicy(Qt::StrongFocus);
    MenuLook::setFont(this, 12);
}

void MenuCombo::showPopup()
{
    m_open = true;
    QComboBox::showPopup();
}

void MenuCombo::hidePopup()
{
    QComboBox::hidePopup();
    if (m_open) {
        m_open = false;
        Q_EMIT listClosed();
    }
}
