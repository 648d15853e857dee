#pragma once

#include "balloon/BalloonHost.h"
#include "balloon/BalloonState.h"
#include "history/Card.h"

#include <QDateTime>
#include <QList>
#include <QWidget>

class ConnectedSection;
class MemoryIndex;
class QLabel;
class QVBoxLayout;
class QuotedText;
class TimerSource;
class TurnBlock;

// The scrolling column of the balloon: the quoted selection (two lines until
// clicked), one block per shown turn, and the compact section of connected
// earlier answers once nothing is being written; "This answer was deleted."
// when the card is gone. Turn blocks are kept by turn id, so streamed text only
// reaches the block of its turn.
class BalloonContent : public QWidget
{
    Q_OBJECT

public:
    struct Input
    {
        const std::optional<Card> &card;
        BalloonMode mode;
        int firstShown;
        bool snippetOpen;
        const QList<Card> &cards;
        const MemoryIndex &memory;
        QDateTime now;
    };

    BalloonContent(const BalloonHost &host, TimerSource *timers, QWidget *parent = nullptr);

    void showCard(const Input &input);

    QLabel *deletedLabel() const { return m_deleted; }
    // Null when the card has no snippet block.
    QuotedText *snippet() const;
    QList<TurnBlock *> turnBlocks() const { return m_blocks; }
    TurnBlock *block(const QUuid &turnID) const;
    // Null while hidden.
    ConnectedSection *connected() const;

Q_SIGNALS:
    void snippetClicked();

private:
    const BalloonHost &m_host;
    TimerSource *m_timers;
    QVBoxLayout *m_layout;
    QLabel *m_deleted;
    QuotedText *m_snippet;
    QList<TurnBlock *> m_blocks;
    ConnectedSection *m_connected;
};
