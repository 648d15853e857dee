#pragma once

#include <QAbstractButton>

// The square icon button of the balloon's header (pin, expand, close): a symbol
// on a 24-pixel square that lights up under the pointer. `active` draws the
// symbol in the accent colour (a pinned balloon's pin). Tab reaches it, and it
// shows a ring while it has the focus. A switch is checkable, with one name.
class HeaderButton : public QAbstractButton
{
    Q_OBJECT

public:
    static constexpr int side = 24;

    explicit HeaderButton(QWidget *parent = nullptr);

    void set(const QString &symbol, const QString &help, bool active);
    // Makes it a switch (pin, expand): its name stays `name` and its checked state
    // says whether it is on, so pressing it is heard as the new state; a name that
    // changed instead would go unheard. `help` stays the tooltip.
    void setSwitch(const QString &name, bool on);
    QString symbol() const { return m_symbol; }
    bool isActive() const { return m_active; }
    bool isHovering() const { return m_hovering; }

    QSize sizeHint() const override { return {side, side}; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    QString m_symbol;
    bool m_active = false;
    bool m_hovering = false;
};
