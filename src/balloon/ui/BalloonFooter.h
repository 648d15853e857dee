#pragma once

#include "balloon/BalloonViewModel.h"
#include "history/Card.h"

#include <QWidget>

#include <functional>

class FilledBox;
class PillButton;
class PillRow;
class QLabel;
class QLineEdit;
class SendButton;

// The fixed bottom of the balloon, under the answer: the stop row while an
// answer is written, the action pills once the last answer has text, and always
// the follow-up field with its send button. The field keeps its text as long as
// the balloon lives.
class BalloonFooter : public QWidget
{
    Q_OBJECT

public:
    explicit BalloonFooter(QWidget *parent = nullptr);

    void showCard(const Card &card, bool openAIKind, bool copied);

    BalloonViewModel::ActionRow actionRow() const { return m_row; }
    PillRow *pillRow() const { return m_pills; }
    PillButton *stopButton() const { return m_stop; }
    QLineEdit *field() const { return m_field; }
    SendButton *sendButton() const { return m_send; }

    // Sends what the field holds when there is something to send.
    void send();

    std::function<void()> onStop;
    std::function<void(BalloonViewModel::Pill)> onPill;
    // A trimmed, non-empty question; the field is already emptied.
    std::function<void(const QString &question)> onFollowUp;

Q_SIGNALS:
    // The follow-up field was clicked: the window must take the keyboard.
    void keyboardWanted();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void updateSend();

    BalloonViewModel::ActionRow m_row = BalloonViewModel::ActionRow::None;
    QWidget *m_stopRow;
    PillButton *m_stop;
    PillRow *m_pills;
    FilledBox *m_fieldBox;
    QLineEdit *m_field;
    SendButton *m_send;
};
