/*
 * Builds the connected-answers section from a card and the topic memory, and words dates relative
 * to a given moment. Chips come from the card's own topics, rows from the memory's connections in
 * the order it returns them. The caller passes the current time in, so the same input gives the
 * same wording within one time zone and language.
 */
#include "balloon/ConnectedAnswers.h"

#include "history/MemoryIndex.h"

#include <QCoreApplication>
#include <QTimeZone>

#include <cmath>

namespace ConnectedAnswers {

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("Brindlark", text);
}

// English needs no plural rules beyond one and many; translations carry their own texts.
QString trCount(const char *one, const char *many, qint64 n)
{
    return QCoreApplication::translate("Brindlark", n == 1 ? one : many).arg(n);
}

// Invalid for a date that is not finite or beyond what a QDateTime holds.
QDateTime fromReference(ReferenceSeconds seconds)
{
    return StrictJson::fromReferenceSeconds(seconds);
}

} // namespace

Section build(const Card &card, bool compact, const QList<Card> &cards, const MemoryIndex &memory,
              const QDateTime &now)
{
    Section section;
    // A card whose topics were never set is treated like one with none: no chips, while rows may
    // still appear.
    for (const QString &name : card.topics.value_or(QStringList())) {
        const QString key = MemoryIndex::topicKey(name);
        const int count = int(memory.cardsByTopic().value(key).size());
        section.chips.append({name, key, count});
    }
    const auto connections = memory.connections(card, cards, compact ? compactLimit : fullLimit);
    for (const MemoryIndex::Connection &connection : connections) {
        QString line = connection.card.snippet;
        line.replace(u'\n', u' ');
        const QString shared = connection.shared.isEmpty() ? tr("similar meaning")
                                                           : connection.shared.join(QStringLiteral(", "));
        const QDateTime then = fromReference(connection.card.createdAt);
        // A card without a usable date says only what it shares.
        const QString meta = then.isValid() ? shared + QStringLiteral(" · ") + relativeDate(then, now) : shared;
        section.rows.append({connection.card.id, line, meta});
    }
    return section;
}

// Works on the distance without its sign and picks past or future wording by the sign. Each step
// relies on the earlier ones having returned, so their order matters. Divisions round down: 3599
// seconds is "59 minutes ago".
QString relativeDate(const QDateTime &then, const QDateTime &now)
{
    const qint64 seconds = then.secsTo(now);
    const bool past = seconds >= 0;
    const qint64 span = past ? seconds : -seconds;
    if (span < 60)
        return tr("now");
    if (span < 3600) {
        const qint64 n = span / 60;
        return past ? trCount("%1 minute ago", "%1 minutes ago", n) : trCount("in %1 minute", "in %1 minutes", n);
    }
    if (span < 86400) {
        const qint64 n = span / 3600;
        return past ? trCount("%1 hour ago", "%1 hours ago", n) : trCount("in %1 hour", "in %1 hours", n);
    }
    // Whole calendar days between the two dates, so "yesterday" means the day before.
    const qint64 days = std::abs(then.toLocalTime().date().daysTo(now.toLocalTime().date()));
    // When clocks go back a local day lasts 25 hours, so 24 hours can pass within one date; the
    // minimum of 1 then gives "yesterday" instead of zero days.
    const qint64 dayCount = std::max<qint64>(days, 1);
    if (dayCount == 1)
        return past ? tr("yesterday") : tr("tomorrow");
    if (dayCount < 7)
        return past ? trCount("%1 day ago", "%1 days ago", dayCount) : trCount("in %1 day", "in %1 days", dayCount);
    if (dayCount < 30) {
        // 7 to 13 days make one week and 29 days make 4.
        const qint64 weeks = dayCount / 7;
        if (weeks == 1)
            return past ? tr("last week") : tr("next week");
        return past ? trCount("%1 week ago", "%1 weeks ago", weeks) : trCount("in %1 week", "in %1 weeks", weeks);
    }
    if (dayCount < 365) {
        // Months are counted as 30 days, so 364 days gives 12 months; years start at 365 days.
        const qint64 months = std::max<qint64>(dayCount / 30, 1);
        if (months == 1)
            return past ? tr("last month") : tr("next month");
        return past ? trCount("%1 month ago", "%1 months ago", months) : trCount("in %1 month", "in %1 months", months);
    }
    // 729 days is still "last year"; 730 gives 2 years.
    const qint64 years = dayCount / 365;
    if (years == 1)
        return past ? tr("last year") : tr("next year");
    return past ? trCount("%1 year ago", "%1 years ago", years) : trCount("in %1 year", "in %1 years", years);
}

} // namespace ConnectedAnswers
