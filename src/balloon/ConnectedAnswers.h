#pragma once

#include "history/Card.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QUuid>

class MemoryIndex;

// What the section of connected earlier answers shows under a card: the card's
// topics as chips (with how many cards carry each) and the earlier answers the
// topic memory connects to it, best first. The balloon shows the compact form
// (two rows), the history window's card detail the full one (six rows); both
// draw it with the widgets in ui/.
namespace ConnectedAnswers {

inline constexpr int compactLimit = 2;
inline constexpr int fullLimit = 6;

struct Chip
{
    // As written on the card.
    QString name;
    // What a click on the chip hands on: the memory's key of the name.
    QString key;
    // Cards filed under the key in the whole history; 0 when the memory has not seen it.
    int count = 0;

    friend bool operator==(const Chip &, const Chip &) = default;
};

struct Row
{
    QUuid cardID;
    // The earlier card's snippet on one line.
    QString line;
    // The shared topics (or "similar meaning"), " · ", and when it was asked.
    QString meta;

    friend bool operator==(const Row &, const Row &) = default;
};

struct Section
{
    QList<Chip> chips;
    QList<Row> rows;

    // Nothing to show, not even the header.
    bool isEmpty() const { return chips.isEmpty() && rows.isEmpty(); }
    friend bool operator==(const Section &, const Section &) = default;
};

Section build(const Card &card, bool compact, const QList<Card> &cards, const MemoryIndex &memory,
              const QDateTime &now);

// "now", "5 minutes ago", "yesterday", "3 weeks ago", "last year", "in 2 days".
QString relativeDate(const QDateTime &then, const QDateTime &now);

} // namespace ConnectedAnswers
