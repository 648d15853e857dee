#pragma once

#include <QComboBox>

// A pop-up menu of the menu window: as wide as its entries need, and it says
// when its list closes, so that a refresh held back while it was open can run.
class MenuCombo : public QComboBox
{
    Q_OBJECT

public:
    explicit MenuCombo(QWidget *parent = nullptr);

    bool isListOpen() const { return m_open; }
    void showPopup() override;
    void hidePopup() override;

Q_SIGNALS:
    void listClosed();

private:
    bool m_open = false;
};
