/*
 * Builds synthetic cards from two fixed word pools and one seeded random generator. generate()
 * makes the cards in order and calls words() for each snippet, answer and follow-up question,
 * passing the generator by reference so that every call moves it on.
 */
#pragma once

// A generated history of realistic size for the benchmarks: each card a few
// hundred characters of selection and two or three turns of a few kilobytes,
// filed under two of sixteen topics. The same seed gives the same history.
#include "history/Card.h"

#include <QRandomGenerator>
#include <QStringList>

namespace HistoryGenerator {

inline const QStringList &vocabulary()
{
    // Words are picked by index, so adding, removing or reordering entries changes the text a
    // given seed produces.
    static const QStringList words = {
        "photon", "momentum", "energy", "mass", "light", "wave", "particle", "field", "quantum", "theory",
        "cell", "protein", "membrane", "enzyme", "gene", "river", "treaty", "empire", "market", "price",
        "function", "pointer", "memory", "thread", "compiler", "the", "of", "and", "is", "in", "a", "to",
        "because", "which", "however", "therefore", "model", "network", "layer", "gradient", "loss"};
    return words;
}

inline const QStringList &topicPool()
{
    static const QStringList topics = {"Photons", "Quantum mechanics", "Cells", "Enzymes", "Rivers", "Treaties",
                                       "Markets", "Pointers", "Compilers", "Neural networks", "Gradients", "Light",
                                       "Empires", "Genes", "Threads", "Memory"};
    return topics;
}

inline QString words(QRandomGenerator &random, int characters)
{
    QString text;
    // Stops after the word that reaches the target, so the text is never cut: asking for 40 gives
    // 40 to 50 characters, ending in a space. Zero gives an empty string.
    while (text.size() < characters) {
        text += vocabulary().at(random.bounded(vocabulary().size()));
        text += random.bounded(12) == 0 ? QStringLiteral(". ") : QStringLiteral(" ");
    }
    return text;
}

inline QList<Card> generate(int count, quint32 seed = 2001)
{
    // Lengths, words, turn counts and topics draw from this generator in sequence, so an extra
    // draw shifts everything after it. The ids do not come from it.
    QRandomGenerator random(seed);
    QList<Card> cards;
    cards.reserve(count);
    for (int i = 0; i < count; ++i) {
        Card card;
        card.id = QUuid::createUuid();
        card.createdAt = 790000000.0 + i * 61.25;
        card.snippet = words(random, 200 + random.bounded(300));
        card.source = {QStringLiteral("Firefox"), QStringLiteral("org.mozilla.firefox"), CardSource::Kind::Selection};
        const int turns = 2 + random.bounded(2);
        for (int t = 0; t < turns; ++t) {
            Turn turn;
            turn.id = QUuid::createUuid();
            turn.mode = BrindMode::Explain;
            turn.answer = QStringLiteral("## Answer\n\n") + words(random, 2000 + random.bounded(2000));
            turn.state = TurnState::Done;
            turn.model = QStringLiteral("claude-sonnet");
            // A third turn starts 61 after the card and finishes at 73.125, past the next card's
            // createdAt at 61.25.
            turn.startedAt = card.createdAt + t * 30.5;
            turn.finishedAt = turn.startedAt + 12.125;
            if (t > 0)
                turn.question = words(random, 40);
            card.turns.append(turn);
        }
        // Independent draws: about one card in sixteen gets the same topic twice.
        card.topics = QStringList{topicPool().at(random.bounded(topicPool().size())),
                                  topicPool().at(random.bounded(topicPool().size()))};
        cards.append(card);
    }
    return cards;
}

} // namespace HistoryGenerator
