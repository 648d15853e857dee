/*
 * Builds the system prompt that asks a model to sort numbered items under topics, and reads the
 * reply back into a map from item number to names. The two halves share one line format, `N: a; b;
 * c`, so a change to the wording must be matched in the parser. The parser is lenient about list
 * marks and emphasis around numbers and names, and skips a line it cannot read without giving up
 * the rest.
 */
#include "engines/TopicFiling.h"

#include "platform/TextUnits.h"

#include <QStringView>

#include <limits>

namespace Prompts {

namespace {

constexpr qsizetype kTopicMaxLength = 48;
constexpr qsizetype kMaxTopicsPerItem = 4;

// Trims from both ends every character of `set` (all of them ASCII, so a
// surrogate half never matches and scalars stay whole).
QStringView trimChars(QStringView text, QLatin1StringView set)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && set.contains(text.at(start)))
        ++start;
    while (end > start && set.contains(text.at(end - 1)))
        --end;
    return text.sliced(start, end - start);
}

// A decimal integer: an optional sign and ASCII digits only, within 64 bits.
bool parseInteger(QStringView text, qint64 *value)
{
    // `value` is written only on success. A lone sign or an empty text is refused.
    qsizetype i = 0;
    bool negative = false;
    if (i < text.size() && (text.at(i) == QLatin1Char('+') || text.at(i) == QLatin1Char('-'))) {
        negative = text.at(i) == QLatin1Char('-');
        ++i;
    }
    if (i == text.size())
        return false;
    // Accumulate towards the negative side, which holds one more value.
    qint64 result = 0;
    constexpr qint64 lowest = std::numeric_limits<qint64>::min();
    for (; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        if (c < u'0' || c > u'9')
            return false;
        const int digit = c - u'0';
        // Tests before multiplying, as signed overflow is undefined. With `result` at
        // -922337203685477580, a digit 8 gives a bound of the same value and passes, landing
        // exactly on the lowest number; a digit 9 gives -922337203685477579 and is refused.
        if (result < (lowest + digit) / 10)
            return false;
        result = result * 10 - digit;
    }
    if (!negative) {
        // The lowest value has no positive counterpart, so 9223372036854775808 without a minus is
        // out of range.
        if (result == lowest)
            return false;
        result = -result;
    }
    *value = result;
    return true;
}

} // namespace

QString topicFilingPrompt(const QStringList &existingTopics)
{
    QString prompt = QStringLiteral(
        "You file a reader's saved explanations under topics so that related ones can find each other. "
        "You are given a numbered list; each item has the text the reader marked and the first line of the "
        "explanation they got. For every item write one line in the form `N: a; b; c` with two to four short "
        "topic names: a concept, a field, a named thing. Use lowercase unless it is a proper noun, and choose "
        "names general enough that another item on the same subject gets the same ones, so reuse a name across "
        "items whenever it fits. Write those lines and nothing else.");
    if (!existingTopics.isEmpty()) {
        // Known names are joined with the same "; " that separates names in the reply.
        prompt += QStringLiteral("\n\nThe reader's history already uses these topic names: ")
            + existingTopics.join(QStringLiteral("; "))
            + QStringLiteral(". When one of them fits an item, use it exactly as written.");
    }
    return prompt;
}

QMap<qint64, QStringList> parseTopicFiling(const QString &reply)
{
    // The hyphen is trimmed from numbers as a list mark, so "- **3**" reads as 3, and "-3" does
    // too. Names keep their hyphens.
    static constexpr QLatin1StringView numberTrim(" \t`*-.");
    static constexpr QLatin1StringView topicTrim(" \t`*.");

    QMap<qint64, QStringList> filed;
    for (const QStringView line : QStringView(reply).split(u'\n')) {
        const qsizetype colon = line.indexOf(u':');
        // Skips a line with no colon, with nothing before it or with nothing after it. Only the
        // first colon splits, so a name may contain one.
        if (colon <= 0 || colon == line.size() - 1)
            continue;
        qint64 number = 0;
        if (!parseInteger(trimChars(line.first(colon), numberTrim), &number))
            continue;

        QStringList names;
        for (const QStringView piece : line.sliced(colon + 1).split(u';', Qt::SkipEmptyParts)) {
            const QString name = trimChars(piece, topicTrim).toString();
            // Counts graphemes, so a letter with combining marks is one character towards the
            // limit of 48. Longer names are dropped whole, not cut.
            const qsizetype length = TextUnits::graphemeCount(name);
            if (length >= 1 && length <= kTopicMaxLength)
                names.append(name);
        }
        if (names.isEmpty())
            continue;
        // The cap comes after the length check, so a name that was dropped does not use up one of
        // the four places.
        if (names.size() > kMaxTopicsPerItem)
            names.resize(kMaxTopicsPerItem);
        // The number is not checked against the batch, whose size is unknown here: "99: x" is kept
        // even for ten items.
        filed.insert(number, names);
    }
    return filed;
}

} // namespace Prompts
