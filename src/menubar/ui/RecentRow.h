#pragma once

#include "menubar/ui/MenuViewModel.h"

#include <QAbstractButton>

// One recent answer of the menu window: a dot in the colour of its last turn's
// state, the snippet on one elided line, the source application's name. The
// whole row is a button.
class RecentRow : public QAbstractButton
{
    Q_OBJECT

public:
    explicit RecentRow(QWidget *parent = nullptr);

    void setEntry(const MenuViewModel::RecentEntry &entry);
    const MenuViewModel::RecentEntry &entry() const { return m_entry; }
    // The dot's colour for the appearance.
    QColor dotColour() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    // Return opens the answer too, as it opens an entry of a list.
    void keyPressEvent(QKeyEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    MenuViewModel::RecentEntry m_entry;
    bool m_hover = false;
};
