/*
 * Picks the cards that match a topic and a search text, groups them by day, and writes days and
 * times as the locale does. filteredIndices() trims the query and asks matches() about the cards
 * from the back of the list; matches() gets an entry from kept(), which renews it when the card
 * changed, and folds the card's text when a search first needs it. m_generation ties a kept answer
 * to one query: it rises when the query or the kind of folding changes, and an entry with another
 * number is searched again. The date functions use none of this state.
 */
#include "history/LibraryList.h"

#include "history/MemoryIndex.h"

#include <QCoreApplication>

#include <unicode/datefmt.h>
#include <unicode/dtptngen.h>
#include <unicode/locid.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>
#include <unicode/ustring.h>

#include <memory>

namespace {

// Ends each searchable part, so that a query never matches across two of them.
constexpr char16_t separator = u'\xFFFF';

bool isTurkic(const QLocale &locale)
{
    return locale.language() == QLocale::Turkish || locale.language() == QLocale::Azerbaijani;
}

QString foldText(const QString &text, bool turkic)
{
    if (text.isEmpty())
        return text;
    const uint32_t options = turkic ? U_FOLD_CASE_EXCLUDE_SPECIAL_I : U_FOLD_CASE_DEFAULT;
    // Full folding can grow a text (ß → ss): try twice the length, then the size ICU asks for.
    QString out(text.size() * 2 + 4, Qt::Uninitialized);
    UErrorCode error = U_ZERO_ERROR;
    int32_t length = u_strFoldCase(reinterpret_cast<UChar *>(out.data()), int32_t(out.size()),
                                   reinterpret_cast<const UChar *>(text.constData()), int32_t(text.size()), options,
                                   &error);
    // A text of ten units gets a buffer of 24. Ten times 'ΐ' folds to 30, so the first call fails
    // but returns 30, and the second has exactly the room it needs. `error` must be cleared in
    // between, since an ICU call does nothing when handed a failure. A full buffer without a
    // closing zero is only a warning, which U_FAILURE lets pass.
    if (error == U_BUFFER_OVERFLOW_ERROR) {
        out.resize(length);
        error = U_ZERO_ERROR;
        length = u_strFoldCase(reinterpret_cast<UChar *>(out.data()), int32_t(out.size()),
                               reinterpret_cast<const UChar *>(text.constData()), int32_t(text.size()), options,
                               &error);
    }
    if (U_FAILURE(error))
        return text.toLower();
    out.resize(length);
    return out;
}

bool isLineBreak(QChar c)
{
    const char16_t u = c.unicode();
    return u == u'\n' || u == u'\r' || u == u'\v' || u == u'\f' || u == 0x85 || u == 0x2028 || u == 0x2029;
}

QString tr(const char *text)
{
    return QCoreApplication::translate("Brindlark", text);
}

} // namespace

LibraryList::LibraryList(const QLocale &locale)
{
    setLocale(locale);
}

void LibraryList::setLocale(const QLocale &locale)
{
    const bool turkic = isTurkic(locale);
    m_locale = locale;
    // Kept texts depend on the locale only through Turkic or other folding, so a change from
    // English to French keeps them.
    if (turkic != m_turkic || m_kept.isEmpty()) {
        m_turkic = turkic;
        m_kept.clear();
        m_query.clear();
        m_foldedQuery.clear();
        ++m_generation;
    }
}

QString LibraryList::fold(const QString &text, const QLocale &locale)
{
    return foldText(text, isTurkic(locale));
}

QString LibraryList::trimmedQuery(const QString &query)
{
    qsizetype begin = 0;
    qsizetype end = query.size();
    // isSpace() also holds for line breaks, hence the second test: a space, a line break and "a"
    // lose the space and keep the line break.
    while (begin < end && query.at(begin).isSpace() && !isLineBreak(query.at(begin)))
        ++begin;
    while (end > begin && query.at(end - 1).isSpace() && !isLineBreak(query.at(end - 1)))
        --end;
    return query.mid(begin, end - begin);
}

// Returns the entry for the card, made or renewed when the card differs from the kept copy. The
// reference points into m_kept and holds only until the hash next changes, so matches() finishes
// with it before another card is looked up.
LibraryList::Kept &LibraryList::kept(const Card &card)
{
    auto it = m_kept.find(card.id);
    if (it != m_kept.end() && sameCard(it->card, card))
        return *it;
    if (it == m_kept.end())
        it = m_kept.insert(card.id, Kept());
    Kept &entry = *it;
    entry.card = card;
    // m_generation starts at 1 and only rises, so 0 marks the answer as belonging to no query.
    entry.generation = 0;
    entry.isFolded = false;
    entry.folded.clear();
    entry.topicKeys.clear();
    for (const QString &name : card.topics.value_or(QStringList()))
        entry.topicKeys.append(MemoryIndex::topicKey(name));
    return entry;
}

void LibraryList::fold(Kept &entry)
{
    const Card &card = entry.card;
    QString all = card.snippet;
    // Snippet "ab" and answer "cd" give "ab", U+FFFF, "cd", U+FFFF, so a search for "bc" finds
    // nothing. Case folding leaves U+FFFF as it is.
    all.append(separator);
    for (const Turn &turn : card.turns) {
        all.append(turn.answer);
        all.append(separator);
        if (turn.question) {
            all.append(*turn.question);
            all.append(separator);
        }
    }
    for (const QString &name : card.topics.value_or(QStringList())) {
        all.append(name);
        all.append(separator);
    }
    entry.folded = foldText(all, m_turkic);
    entry.isFolded = true;
    ++m_foldCount;
}

bool LibraryList::matches(const Card &card, const QString &trimmedQuery, const std::optional<QString> &topic)
{
    if (trimmedQuery != m_query) {
        m_query = trimmedQuery;
        m_foldedQuery = foldText(trimmedQuery, m_turkic);
        ++m_generation;
    }
    Kept &entry = kept(card);
    // The topic is tested on each call and is not part of the kept answer, so changing the filter
    // leaves `match` valid. It comes first, so cards outside the topic are not folded.
    if (topic && !entry.topicKeys.contains(*topic))
        return false;
    if (m_foldedQuery.isEmpty())
        return true;
    if (entry.generation != m_generation) {
        if (!entry.isFolded)
            fold(entry);
        entry.match = entry.folded.contains(m_foldedQuery);
        entry.generation = m_generation;
    }
    return entry.match;
}

QList<Card> LibraryList::filteredCards(const QList<Card> &cards, const std::optional<QString> &topic,
                                       const QString &query)
{
    QList<Card> out;
    for (const qsizetype i : filteredIndices(cards, topic, query))
        out.append(cards.at(i));
    return out;
}

QList<qsizetype> LibraryList::filteredIndices(const QList<Card> &cards, const std::optional<QString> &topic,
                                              const QString &query)
{
    const QString q = trimmedQuery(query);
    QList<qsizetype> out;
    for (qsizetype i = cards.size() - 1; i >= 0; --i) {
        if (matches(cards.at(i), q, topic))
            out.append(i);
    }
    // Forget cards that left the store, so the kept copies do not grow without end.
    if (m_kept.size() > cards.size() + 64) {
        // With 100 cards the sweep waits for a 165th entry, so a few deletions do not cost a walk
        // over the whole hash each time.
        QSet<QUuid> ids;
        for (const Card &card : cards)
            ids.insert(card.id);
        for (auto it = m_kept.begin(); it != m_kept.end();)
            it = ids.contains(it.key()) ? std::next(it) : m_kept.erase(it);
    }
    return out;
}

std::optional<QDate> LibraryList::localDay(ReferenceSeconds date, const QTimeZone &zone)
{
    const QDateTime time = StrictJson::fromReferenceSeconds(date);
    if (!time.isValid())
        return std::nullopt;
    // The zone decides the day: 23:30 UTC on the 4th is already 00:30 on the 5th one hour further
    // east.
    const QDate day = time.toTimeZone(zone).date();
    if (!day.isValid())
        return std::nullopt;
    return day;
}

QList<LibraryList::DaySection> LibraryList::daySections(const QList<Card> &cards, const QTimeZone &zone)
{
    return daySections(cards, [&zone](const Card &card) { return localDay(card.createdAt, zone); });
}

QList<LibraryList::DaySection> LibraryList::daySections(
    const QList<Card> &cards, const std::function<std::optional<QDate>(const Card &)> &dayOf)
{
    QList<DaySection> sections;
    for (const DayGroup &group : dayGroups(cards.size(), [&](qsizetype i) { return dayOf(cards.at(i)); })) {
        DaySection section{group.day, {}};
        section.cards.reserve(group.positions.size());
        for (const qsizetype i : group.positions)
            section.cards.append(cards.at(i));
        sections.append(section);
    }
    return sections;
}

QList<LibraryList::DayGroup> LibraryList::dayGroups(qsizetype count,
                                                    const std::function<std::optional<QDate>(qsizetype)> &dayOf)
{
    QList<DayGroup> groups;
    // Day to index in `groups`. The indexes hold while groups are only appended; the sort below
    // moves them, so it comes after the last lookup.
    QHash<QDate, qsizetype> where;
    // Kept apart because the sort reads *a.day, which a group without a day does not have.
    DayGroup undated;
    for (qsizetype i = 0; i < count; ++i) {
        const std::optional<QDate> day = dayOf(i);
        if (!day) {
            undated.positions.append(i);
            continue;
        }
        const auto it = where.constFind(*day);
        if (it != where.constEnd()) {
            groups[*it].positions.append(i);
        } else {
            where.insert(*day, groups.size());
            groups.append({*day, {i}});
        }
    }
    // Positions 0 to 3 dated the 4th, the 3rd, the 4th and not at all give {0, 2}, {1} and then
    // {3}.
    std::stable_sort(groups.begin(), groups.end(),
                     [](const DayGroup &a, const DayGroup &b) { return *a.day > *b.day; });
    if (!undated.positions.isEmpty())
        groups.append(undated);
    return groups;
}

QString LibraryList::dayTitle(const std::optional<QDate> &day, const QDate &today, const QLocale &locale)
{
    if (!day)
        return tr("NO DATE");
    if (*day == today)
        return tr("TODAY");
    if (*day == today.addDays(-1))
        return tr("YESTERDAY");
    // Weekday, day and month, arranged and punctuated as the locale writes them.
    // Making a pattern generator is slow: its pattern is kept per locale.
    static QHash<QString, icu::UnicodeString> patterns;
    // `patterns` is shared by all calls and has no lock, so titles must be made on one thread.
    const QByteArray name = locale.name().toUtf8();
    const icu::Locale where(name.constData());
    UErrorCode error = U_ZERO_ERROR;
    auto known = patterns.constFind(locale.name());
    // A failure is kept too, as an empty pattern, so a locale ICU cannot serve goes straight to
    // Qt's format the next time.
    if (known == patterns.constEnd()) {
        std::unique_ptr<icu::DateTimePatternGenerator> generator(
            icu::DateTimePatternGenerator::createInstance(where, error));
        icu::UnicodeString pattern;
        if (U_SUCCESS(error))
            pattern = generator->getBestPattern(icu::UnicodeString(u"EEEEdMMM"), error);
        if (U_FAILURE(error))
            pattern.remove();
        known = patterns.insert(locale.name(), pattern);
    }
    QString text;
    if (!known->isEmpty()) {
        error = U_ZERO_ERROR;
        icu::SimpleDateFormat format(*known, where, error);
        if (U_SUCCESS(error)) {
            // Noon UTC is formatted in UTC, so the system's time zone cannot shift the day.
            // adoptTimeZone() takes ownership of the zone.
            format.adoptTimeZone(icu::TimeZone::createTimeZone(icu::UnicodeString(u"UTC")));
            const QDateTime noon(*day, QTime(12, 0), QTimeZone::utc());
            icu::UnicodeString out;
            format.format(UDate(double(noon.toMSecsSinceEpoch())), out);
            text = QString(reinterpret_cast<const QChar *>(out.getBuffer()), out.length());
        }
    }
    if (text.isEmpty())
        text = locale.toString(*day, QStringLiteral("dddd d MMM"));
    return locale.toUpper(text);
}

QString LibraryList::headerDate(ReferenceSeconds date, const QLocale &locale, const QTimeZone &zone)
{
    const QDateTime time = StrictJson::fromReferenceSeconds(date);
    if (!time.isValid())
        return {};
    const QByteArray name = locale.name().toUtf8();
    std::unique_ptr<icu::DateFormat> format(
        icu::DateFormat::createDateTimeInstance(icu::DateFormat::kMedium, icu::DateFormat::kShort,
                                                icu::Locale(name.constData())));
    if (!format)
        return locale.toString(time.toTimeZone(zone), QLocale::ShortFormat);
    const QByteArray zoneId = zone.id();
    // The formatter owns the zone it is handed. toMSecsSinceEpoch() names an instant, so the zone
    // set here decides the day and hour shown.
    format->adoptTimeZone(icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(zoneId.constData())));
    icu::UnicodeString out;
    format->format(UDate(double(time.toMSecsSinceEpoch())), out);
    return QString(reinterpret_cast<const QChar *>(out.getBuffer()), out.length());
}

QString LibraryList::rowTime(ReferenceSeconds date, const QLocale &locale)
{
    const QDateTime time = StrictJson::fromReferenceSeconds(date);
    if (!time.isValid())
        return {};
    // Formatters are slow to make and rows are many: one per locale, kept (main thread).
    static QHash<QString, std::shared_ptr<icu::DateFormat>> formats;
    auto it = formats.find(locale.name());
    if (it == formats.end()) {
        const QByteArray name = locale.name().toUtf8();
        std::shared_ptr<icu::DateFormat> format(
            icu::DateFormat::createTimeInstance(icu::DateFormat::kShort, icu::Locale(name.constData())));
        // A null formatter is kept as well, so the Qt fallback below serves that locale from then
        // on without another try.
        it = formats.insert(locale.name(), format);
    }
    if (!*it)
        return locale.toString(time.toLocalTime().time(), QLocale::ShortFormat);
    icu::UnicodeString out;
    (*it)->format(UDate(double(time.toMSecsSinceEpoch())), out);
    return QString(reinterpret_cast<const QChar *>(out.getBuffer()), out.length());
}

bool LibraryList::sameCard(const Card &a, const Card &b)
{
    // Lists and strings that share their buffer are equal without being read, so only the small
    // fields are compared. Copies with buffers of their own go through the full comparison below.
    if (a.turns.isSharedWith(b.turns) && a.snippet.isSharedWith(b.snippet))
        return a.id == b.id && a.createdAt == b.createdAt && a.source == b.source && a.topics == b.topics;
    return a == b;
}
