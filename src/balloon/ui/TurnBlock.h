#pragma once

#include "balloon/BalloonHost.h"
#include "balloon/BalloonViewModel.h"
#include "history/Turn.h"

#include <QPointer>
#include <QWidget>

class MarkdownView;
class QAbstractButton;
class QLabel;
class TimerSource;
class Thinking;

// One question and its answer in the balloon: the lead-in (a quoted selection,
// the follow-up as a chat bubble, or a divider over a rerun), the answer (the
// Markdown while it streams, or the pulsing placeholder until text arrives) and
// the outcome (a notice, "Stopped", or the failure box with Try again or Open
// Settings). Only the parts whose inputs changed are rebuilt: streamed text goes
// straight to the Markdown view.
class TurnBlock : public QWidget
{
    Q_OBJECT

public:
    TurnBlock(const BalloonHost &host, TimerSource *timers, QWidget *parent = nullptr);

    void setTurn(const QUuid &cardID, const Turn &turn, bool isFirst);
    QUuid turnID() const { return m_turn.id; }
    const Turn &turn() const { return m_turn; }
    bool isFirst() const { return m_isFirst; }

    // What is shown, for tests.
    BalloonViewModel::LeadIn leadIn() const { return m_leadIn; }
    BalloonViewModel::AnswerPart answerPart() const { return m_answerPart; }
    BalloonViewModel::Outcome outcome() const { return m_outcome; }
    QString leadInText() const;
    QString outcomeText() const;
    // The failure box's button ("Try again" or "Open Settings"), null without one.
    QAbstractButton *failureButton() const { return m_failureButton; }
    MarkdownView *markdown() const { return m_markdown; }
    Thinking *thinking() const { return m_thinking; }

private:
    void rebuildLeadIn();
    void updateAnswer();
    void rebuildOutcome();

    const BalloonHost &m_host;
    TimerSource *m_timers;
    QUuid m_cardID;
    Turn m_turn;
    bool m_isFirst = false;
    bool m_built = false;

    // Three slots, in order; a slot with nothing in it is hidden.
    QWidget *m_leadInSlot;
    QWidget *m_answerSlot;
    QWidget *m_outcomeSlot;
    QWidget *m_leadInWidget = nullptr;
    QLabel *m_leadInLabel = nullptr;
    BalloonViewModel::LeadIn m_leadIn = BalloonViewModel::LeadIn::None;
    MarkdownView *m_markdown = nullptr;
    Thinking *m_thinking = nullptr;
    BalloonViewModel::AnswerPart m_answerPart = BalloonViewModel::AnswerPart::None;
    QWidget *m_outcomeWidget = nullptr;
    QLabel *m_outcomeLabel = nullptr;
    QAbstractButton *m_failureButton = nullptr;
    BalloonViewModel::Outcome m_outcome = BalloonViewModel::Outcome::None;
    BalloonViewModel::FailureAction m_failureAction = BalloonViewModel::FailureAction::TryAgain;
};
