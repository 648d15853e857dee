/*
 * Holds a fixed table of callout kinds with their labels per language, looks labels up in it, and
 * separately judges the direction of a text. label() finds a row by its English label and then
 * picks the language, falling back to the text it was given. isMostlyRightToLeft() does not use
 * the table; it counts letters by code point range.
 */
#include "engines/CalloutLabels.h"

#include "platform/TextUnits.h"

#include <QStringView>

namespace CalloutLabels {

namespace {

// The labels are all plain strings, so the compiler does not notice two in the wrong order:
// English, Arabic, French, Spanish, German. The language names used as keys here are the exact
// ones label() must be given.
Kind makeKind(const char *symbol, const char *english, const char *arabic, const char *french,
              const char *spanish, const char *german)
{
    Kind kind;
    kind.symbol = QString::fromUtf8(symbol);
    kind.names.insert(QStringLiteral("English"), QString::fromUtf8(english));
    kind.names.insert(QStringLiteral("Arabic"), QString::fromUtf8(arabic));
    kind.names.insert(QStringLiteral("French"), QString::fromUtf8(french));
    kind.names.insert(QStringLiteral("Spanish"), QString::fromUtf8(spanish));
    kind.names.insert(QStringLiteral("German"), QString::fromUtf8(german));
    return kind;
}

} // namespace

const QList<Kind> &kinds()
{
    // Written as UTF-8: the Arabic "Remember" carries a shadda (U+0651) and the
    // French "Like this" a right single quotation mark (U+2019).
    static const QList<Kind> table = {
        makeKind("pin.fill", "Remember", "\u062A\u0630\u0643\u0651\u0631", "\u00C0 retenir", "Recuerda",
                 "Merke"),
        makeKind("arrow.right.circle.fill", "Next step",
                 "\u0627\u0644\u062E\u0637\u0648\u0629 \u0627\u0644\u062A\u0627\u0644\u064A\u0629",
                 "\u00C9tape suivante", "Siguiente paso", "N\u00E4chster Schritt"),
        makeKind("questionmark.circle.fill", "Check yourself", "\u0627\u062E\u062A\u0628\u0631 \u0646\u0641\u0633\u0643",
                 "\u00C0 vous", "Compru\u00E9balo", "Teste dich"),
        makeKind("text.quote", "In short", "\u0628\u0627\u062E\u062A\u0635\u0627\u0631", "En bref", "En resumen",
                 "Kurz gesagt"),
        makeKind("checkmark.circle.fill", "Result", "\u0627\u0644\u0646\u062A\u064A\u062C\u0629", "R\u00E9sultat",
                 "Resultado", "Ergebnis"),
        makeKind("lightbulb.fill", "Like this", "\u064A\u0634\u0628\u0647 \u0630\u0644\u0643",
                 "C\u2019est comme", "Es como", "Das ist wie"),
    };
    return table;
}

// "Result" in "French" gives "Résultat"; in "Italian", which has no entry, it gives "Result". The
// match is case-sensitive, so "french" falls back too.
QString label(const QString &englishLabel, const QString &language)
{
    const QString english = QStringLiteral("English");
    for (const Kind &kind : kinds()) {
        if (kind.names.value(english) != englishLabel)
            continue;
        const auto found = kind.names.constFind(language);
        return found != kind.names.cend() ? found.value() : englishLabel;
    }
    return englishLabel;
}

} // namespace CalloutLabels

namespace {

// Whole ranges count, covering Hebrew, Arabic and their presentation forms, so vowel marks and
// digits inside them count as letters too.
bool isRightToLeftLetter(char32_t c)
{
    return (c >= 0x0590 && c <= 0x08FF) || (c >= 0xFB1D && c <= 0xFDFF) || (c >= 0xFE70 && c <= 0xFEFF);
}

// Covers Latin, Greek and Cyrillic. ASCII digits, spaces, punctuation and scripts such as Chinese
// count for neither side.
bool isOtherLetter(char32_t c)
{
    return (c >= U'A' && c <= U'Z') || (c >= U'a' && c <= U'z') || (c >= 0x00C0 && c <= 0x024F)
        || (c >= 0x0370 && c <= 0x052F);
}

} // namespace

bool isMostlyRightToLeft(const QString &text)
{
    // Only the start decides: long answers are judged by their opening.
    constexpr qsizetype kLookAtCharacters = 240;
    constexpr int kEnoughLetters = 40;
    // A text of at most 240 UTF-16 units cannot hold more than 240 characters, so it needs no
    // cutting.
    const QString head = text.size() <= kLookAtCharacters ? text : TextUnits::graphemePrefix(text, kLookAtCharacters);
    int rightToLeft = 0;
    int other = 0;
    for (const char32_t scalar : QStringView(head).toUcs4()) {
        if (isRightToLeftLetter(scalar))
            ++rightToLeft;
        else if (isOtherLetter(scalar))
            ++other;
        if (rightToLeft + other >= kEnoughLetters)
            break;
    }
    // A tie, as with 20 letters of each, is not right to left, and neither is a text without
    // counted letters (0 against 0).
    return rightToLeft > other;
}
