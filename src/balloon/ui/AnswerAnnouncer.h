#pragma once

#include <QObject>
#include <QSet>
#include <QUuid>

class BalloonState;
class CardStore;
class SpokenNotice;
struct Turn;
class QWidget;

// Has a screen reader speak each answer of one balloon as it ends: the first turn
// and every later one (a follow-up, another pass). The balloon seldom has the
// keyboard, and a screen reader reads only the window that has it, so the answer
// goes out as a notice (SpokenNotice) while the keyboard stays where the user is.
// Only turns seen waiting or streaming are told: a card opened with its answers
// already there is read by moving into its window.
class AnswerAnnouncer final : public QObject
{
    Q_OBJECT

public:
    AnswerAnnouncer(BalloonState &state, const CardStore &store, QWidget *window);

    // What is heard for an ended turn: its answer as plain text, and the sentence
    // under it (a failure or a notice); empty for a stopped turn.
    static QString spokenText(const Turn &turn);

    SpokenNotice *notice() const { return m_notice; }

private:
    void look();

    BalloonState &m_state;
    const CardStore &m_store;
    SpokenNotice *m_notice;
    QSet<QUuid> m_running;
};
