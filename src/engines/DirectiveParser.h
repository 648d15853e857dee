#pragma once

#include <QRegularExpression>
#include <QString>
#include <QStringList>

// Takes the model's markers ("[[animate]]", "[[topics: …]]", "[[remember: …]]",
// "[[forget: …]]") out of a streamed answer and collects what they ask for.
// One parser per answer stream: feed it every piece in order and show only what
// `consume` returns. A marker may arrive split over pieces, so a tail that may
// still become one is held back in `pending` until it can be decided; when the
// stream ends the caller appends `pending` unchanged.
struct DirectiveParser
{
    bool animate = false;
    QStringList topics;    // at most 4, no two equal ignoring case
    QStringList remember;  // notes to add, in order of arrival
    QStringList forget;    // notes to drop, lowercased, in order of arrival
    QString pending;       // held-back text not yet shown

    // A marker with the spaces and tabs around it and at most one line feed
    // after it; group 1 is the marker's body. Compiled once per process.
    static const QRegularExpression &markerPattern();

    // Takes one piece of the stream; returns the text that may be shown now.
    QString consume(const QString &piece);

    // The engine threw the answer away and starts again: the held-back tail was
    // part of the discarded text and must not be glued to the new one. What the
    // markers already asked for stays.
    void discardPending();

    // Adds the names of a topics marker's body (the text after "topics:").
    void addTopics(const QString &body);

    // Pieces cut at every ';' and ',', empty pieces dropped.
    static QStringList splitTopics(const QString &text);

    // Whether a tail starting with "[[" may still grow into a marker.
    static bool isPossibleMarkerStart(const QString &text);

    bool operator==(const DirectiveParser &) const = default;
};
