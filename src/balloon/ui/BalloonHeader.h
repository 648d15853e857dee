#pragma once

#include "balloon/BalloonState.h"
#include "history/Card.h"

#include <QWidget>

#include <optional>

class ElidedLabel;
class HeaderButton;
class PillButton;
class QLabel;
class SymbolView;

// The balloon's header row, 34 pixels tall: the action's symbol and the source
// application, then either the panel's buttons (with the count of connected
// earlier answers) or, while the balloon is a bar, its snippet on one line and
// the key that brings it back.
class BalloonHeader : public QWidget
{
    Q_OBJECT

public:
    static constexpr int rowHeight = 34;

    explicit BalloonHeader(BalloonState &state, QWidget *parent = nullptr);

    // connected: the count on the connected-answers button, none hides it.
    void showCard(const std::optional<Card> &card, std::optional<int> connected);

    QString actionSymbol() const;
    QString sourceText() const;
    ElidedLabel *source() const { return m_source; }
    HeaderButton *pinButton() const { return m_pin; }
    HeaderButton *expandButton() const { return m_expand; }
    HeaderButton *closeButton() const { return m_close; }
    // Null while hidden.
    PillButton *connectedButton() const;
    ElidedLabel *barSnippet() const { return m_barSnippet; }
    QLabel *barKey() const { return m_barKey; }

Q_SIGNALS:
    void connectedClicked();

private:
    // Pin and Expand say whether the balloon is pinned or in a window.
    void showSwitches();

    BalloonState &m_state;
    SymbolView *m_symbol;
    ElidedLabel *m_source;
    ElidedLabel *m_barSnippet;
    QLabel *m_barKey;
    QWidget *m_gap;
    PillButton *m_connected;
    HeaderButton *m_pin;
    HeaderButton *m_expand;
    HeaderButton *m_close;
};
