#pragma once

#include "balloon/ConnectedAnswers.h"

#include <QWidget>

#include <functional>

class ConnectionRow;
class TopicChip;

// The section under a card that shows how it ties into the history: the card's
// topics as chips and the earlier answers connected to it as rows. The balloon
// shows the compact form (two rows); what a click does is the caller's
// (onOpen with a card id, onTopic with a topic key). Hidden when it has nothing to show.
class ConnectedSection : public QWidget
{
    Q_OBJECT

public:
    explicit ConnectedSection(bool compact, QWidget *parent = nullptr);

    // Recomputes what the section shows for the card.
    void refresh(const Card &card, const QList<Card> &cards, const MemoryIndex &memory, const QDateTime &now);
    // Shows exactly this content.
    void setSection(const ConnectedAnswers::Section &section);
    const ConnectedAnswers::Section &section() const { return m_section; }
    bool isCompact() const { return m_compact; }

    // The chips and rows take the keyboard focus (the history window's section and the balloon's).
    void setFocusable(bool focusable);
    bool isFocusable() const { return m_focusable; }

    QList<TopicChip *> chips() const;
    QList<ConnectionRow *> rows() const;

    std::function<void(const QUuid &card)> onOpen;
    std::function<void(const QString &topicKey)> onTopic;

private:
    void rebuild();

    const bool m_compact;
    ConnectedAnswers::Section m_section;
    bool m_built = false;
    bool m_focusable = false;
    QWidget *m_body = nullptr;
};
