#pragma once

#include "history/Card.h"
#include "history/MemoryIndex.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QSizeF>
#include <QString>
#include <QUuid>

#include <optional>
#include <utility>

// The picture the topic map draws: a node per most-used topic (at most 26), a
// node per recent card filed under them (at most 70, newest first), an edge from
// each such card to each of its topics, and for every node the nodes it is joined
// to. Topics start on an ellipse and cards at the middle of their topics, then a
// force-directed relaxation (260 iterations) and up to 80 passes that push
// overlapping boxes apart. Deterministic: the same input always gives the same
// positions (a card's small start offset comes from its id).
struct GraphLayout
{
    struct Node
    {
        // "t:" and the topic key, or "c:" and the card id in upper-case hexadecimal.
        QString id;
        // The topic's name (cut at 30 characters) or the card's snippet on one line.
        QString label;
        int weight = 1;
        std::optional<QString> topicKey;
        std::optional<QUuid> cardID;
        double fontSize = 0;
        double halfWidth = 9;
        double halfHeight = 9;
        double x = 0;
        double y = 0;

        bool isTopic() const { return topicKey.has_value(); }
        bool isCard() const { return cardID.has_value(); }
        friend bool operator==(const Node &, const Node &) = default;
    };

    static constexpr int maximumTopics = 26;
    static constexpr int maximumCards = 70;
    static constexpr int iterations = 260;
    static constexpr int overlapPasses = 80;
    static constexpr double smallestSide = 200;

    QList<Node> nodes;
    // (card node index, topic node index).
    QList<std::pair<int, int>> edges;
    QHash<QString, QSet<QString>> neighbours;

    bool isEmpty() const { return nodes.isEmpty(); }
    friend bool operator==(const GraphLayout &, const GraphLayout &) = default;

    // The layout with nothing in it, shared.
    static const GraphLayout &empty();
    // Topics most used first, cards oldest first, the drawing area in logical pixels.
    static GraphLayout build(const QList<MemoryIndex::Topic> &topics, const QList<Card> &cards, const QSizeF &size);
    // A card's start offset in [0, 0.999] from its id text.
    static double idHash(const QString &idText);
    // Keeps every box 14 from the edges and a further 34 from the bottom (the caption).
    static void keepInside(QList<Node> &nodes, double width, double height);
    // A topic node's label: names of 31 characters or more become 29 and "…".
    static QString topicLabel(const QString &name);
    // The card id as the node ids write it.
    static QString cardIdText(const QUuid &id);
};
