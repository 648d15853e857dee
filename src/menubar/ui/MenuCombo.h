#pragma once

#include <QComboBox>

#include <optional>

class QKeyEvent;

// A pop-up menu of the menu window: as wide as its entries need, and it says
// when its list closes, so that a refresh held back while it was open can run.
class MenuCombo : public QComboBox
{
    Q_OBJECT

public:
    explicit MenuCombo(QWidget *parent = nullptr);

    bool isListOpen() const { return m_open; }
    // Whether this key press is the Escape that closed the open list; it is used up
    // then. Qt closes the list on Escape's check for shortcuts, before the press
    // itself is delivered, and then delivers the press to the window under the list,
    // which must not close for it as well. Without assistive technology the press
    // follows at once, with the time stamp of the check. While an AT-SPI listener is
    // registered, Qt's accessibility bridge holds every press back until the
    // registry has seen it, and then posts a copy that has no time stamp.
    bool takeClosingEscape(const QKeyEvent &press);
    // A later Escape has begun: the press that closed the list has come, or never
    // will (an assistive technology kept it), and must not stand for the new one.
    void forgetClosingEscape() { m_escapeAt.reset(); }
    void showPopup() override;
    void hidePopup() override;

Q_SIGNALS:
    void listClosed();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool m_open = false;
    // When the Escape that closes the list was pressed (the event's time stamp).
    std::optional<quint64> m_escapeAt;
};
