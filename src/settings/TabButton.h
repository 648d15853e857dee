#pragma once

#include "app/services/SettingsTab.h"

#include <QAbstractButton>

// One button of the Settings tab bar: the tab's symbol above its title. The selected
// one sits on the accent at 0.22; the pointer over another lights it faintly. The
// whole rectangle takes clicks. To assistive technology it is a page tab named by the
// tab's title, selected while its page shows, in the bar's page tab list.
class TabButton : public QAbstractButton
{
    Q_OBJECT

public:
    explicit TabButton(SettingsTab tab, QWidget *parent = nullptr);

    SettingsTab tab() const { return m_tab; }
    bool isSelected() const { return m_selected; }
    void setSelected(bool selected);
    // Makes `bar`, which holds the tab buttons, a page tab list to assistive technology
    // (before anything asks about it).
    static void makeTabList(QWidget *bar);
    bool isHovering() const { return m_hovering; }
    // The background drawn now (transparent when none).
    QColor backgroundColor() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    bool hitButton(const QPoint &pos) const override;

private:
    SettingsTab m_tab;
    bool m_selected = false;
    bool m_hovering = false;
};
