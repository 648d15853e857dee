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
    // Whether this key press is the one that closed the open list. Qt closes the
    // list on Escape before the press itself is delivered, and then delivers it to
    // the window under the list, which must not close for it as well.
    bool listClosedBy(const QKeyEvent &press) const;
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
