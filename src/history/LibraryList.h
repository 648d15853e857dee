#pragma once

#include "history/Card.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QLocale>
#include <QString>
#include <QStringList>
#include <QTimeZone>
#include <QUuid>

#include <functional>
#include <optional>

// Which cards the history list shows and how it groups them: the search text and
// the topic filter pick cards (newest first), and the picked cards are grouped by
// the local calendar day they were made on, newest day first.
//
// The search compares under full Unicode case folding (the Turkic dotted and
// dotless i for Turkish and Azerbaijani), so 'STRASSE' finds 'Straße'; accents
// count, so 'cafe' does not find 'café'. Each card's searchable text is folded
// once and kept while the card is unchanged; the answer for the current query is
// kept per card too, so refiltering while one answer streams costs a lookup per
// other card.
class LibraryList
{
public:
    struct DaySection
    {
        // None: the cards whose date cannot be read ("NO DATE"), always last.
        std::optional<QDate> day;
        QList<Card> cards;

        friend bool operator==(const DaySection &, const DaySection &) = default;
    };

    explicit LibraryList(const QLocale &locale = QLocale());

    // The locale whose case folding the search uses.
    void setLocale(const QLocale &locale);
    QLocale locale() const { return m_locale; }

    // The search text with spaces and tabs removed from both ends; line breaks stay.
    static QString trimmedQuery(const QString &query);
    // The filter rule: the topic (a key) first, then the trimmed query in the
    // card's snippet, answers, questions and topic names.
    bool matches(const Card &card, const QString &trimmedQuery, const std::optional<QString> &topic);
    // The cards that pass, newest (last in the store) first.
    QList<Card> filteredCards(const QList<Card> &cards, const std::optional<QString> &topic, const QString &query);
    // The same as positions in `cards`.
    QList<qsizetype> filteredIndices(const QList<Card> &cards, const std::optional<QString> &topic,
                                     const QString &query);

    // `cards` grouped by their local day in `zone`, newest day first; each group
    // keeps the order it is given.
    static QList<DaySection> daySections(const QList<Card> &cards, const QTimeZone &zone = QTimeZone::systemTimeZone());
    // The same with the day of each card given (a caller that keeps them).
    static QList<DaySection> daySections(const QList<Card> &cards,
                                         const std::function<std::optional<QDate>(const Card &)> &dayOf);
    // The grouping above over positions 0 to count - 1, in that order: each
    // section holds positions instead of cards.
    struct DayGroup
    {
        std::optional<QDate> day;
        QList<qsizetype> positions;
    };
    static QList<DayGroup> dayGroups(qsizetype count, const std::function<std::optional<QDate>(qsizetype)> &dayOf);
    // The local day of a date; none when the date is not finite or out of range.
    static std::optional<QDate> localDay(ReferenceSeconds date, const QTimeZone &zone = QTimeZone::systemTimeZone());
    // "TODAY", "YESTERDAY", or weekday, day and month as the locale writes them, in capitals;
    // "NO DATE" for none.
    static QString dayTitle(const std::optional<QDate> &day, const QDate &today, const QLocale &locale = QLocale());

    // The card detail's date: the locale's medium date and short time; empty when unreadable.
    static QString headerDate(ReferenceSeconds date, const QLocale &locale = QLocale(),
                              const QTimeZone &zone = QTimeZone::systemTimeZone());

    // A row's time: the locale's short time of day, local; empty when unreadable.
    static QString rowTime(ReferenceSeconds date, const QLocale &locale = QLocale());

    // Whether two copies of a card are equal; quick when they share their texts
    // (an unchanged card of the store and a kept copy of it).
    static bool sameCard(const Card &a, const Card &b);

    // The text under the locale's full case folding.
    static QString fold(const QString &text, const QLocale &locale);

    // Kept cards (for tests and the benchmark: folded texts are reused, not made again).
    qsizetype foldCount() const { return m_foldCount; }

private:
    struct Kept
    {
        Card card;
        // Snippet, answers, questions and topic names, folded, each ended by a
        // separator; made when a search first needs it.
        QString folded;
        bool isFolded = false;
        QStringList topicKeys;
        // The query generation the answer below is for.
        quint64 generation = 0;
        bool match = false;
    };
    Kept &kept(const Card &card);
    void fold(Kept &entry);

    QLocale m_locale;
    bool m_turkic = false;
    QHash<QUuid, Kept> m_kept;
    QString m_query;
    QString m_foldedQuery;
    quint64 m_generation = 1;
    qsizetype m_foldCount = 0;
};
