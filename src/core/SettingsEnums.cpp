/*
 * Gives each settings enumeration its raw text, its titles and labels, and the lookup from raw
 * text back to a case. Everything rests on constant tables indexed by the enumerator's number, so
 * a table's rows must stay in the order of its enum's values. Titles are stored in English and
 * translated when asked for. The minimum-selection rule is the one part with real logic: it counts
 * letters, words and CJK characters in a text, stopping early, and compares the counts with the
 * chosen threshold.
 */
#include "core/SettingsEnums.h"

#include "core/TextFilters.h"
#include "platform/TextUnits.h"

#include <algorithm>

#include <QCoreApplication>

#include <array>

namespace AppSettings {
namespace {

// A case's raw text and its English title (the lookup key).
struct Case
{
    QStringView raw;
    // A null-terminated literal rather than a QStringView, because the translation lookup takes a
    // const char *.
    const char *title;
};

// The row index becomes the enumerator: "deep" is row 2 of depths, so it yields the Depth whose
// value is 2. The match is exact, including letter case, and unknown text gives none rather than a
// default.
template<typename Enum, std::size_t N>
std::optional<Enum> findRaw(const std::array<Case, N> &cases, QStringView raw)
{
    for (std::size_t i = 0; i < N; ++i)
        if (cases[i].raw == raw)
            return Enum(typename Enum::Value(i));
    return std::nullopt;
}

// The array is passed only so that N can be deduced from it; its rows are not read. The cases come
// out in table order.
template<typename Enum, std::size_t N>
QList<Enum> every(const std::array<Case, N> &)
{
    QList<Enum> out;
    out.reserve(qsizetype(N));
    for (std::size_t i = 0; i < N; ++i)
        out.append(Enum(typename Enum::Value(i)));
    return out;
}

// The context must be the same "Brindlark" that the QT_TRANSLATE_NOOP marks use, or the lookup
// misses. Without a translation, the English text comes back.
QString localized(const char *english)
{
    return QCoreApplication::translate("Brindlark", english);
}

// Raw texts are what fromRawValue recognises, so renaming one makes values written under the old
// text unreadable. Titles can change freely, but their translations are looked up by the English
// text.
constexpr std::array<Case, 4> engineKinds = {{
    {u"brindlark", QT_TRANSLATE_NOOP("Brindlark", "My Brindlark account")},
    {u"apiKey", QT_TRANSLATE_NOOP("Brindlark", "My Anthropic API key")},
    {u"openAIKey", QT_TRANSLATE_NOOP("Brindlark", "My OpenAI API key")},
    {u"chatGPTPlan", QT_TRANSLATE_NOOP("Brindlark", "My ChatGPT plan")},
}};
// Runs parallel to engineKinds, row for row. Both key kinds share "API key", so this label alone
// does not tell them apart.
constexpr std::array<const char *, 4> engineShortLabels = {
    QT_TRANSLATE_NOOP("Brindlark", "Brindlark"),
    QT_TRANSLATE_NOOP("Brindlark", "API key"),
    QT_TRANSLATE_NOOP("Brindlark", "API key"),
    QT_TRANSLATE_NOOP("Brindlark", "ChatGPT plan"),
};

constexpr std::array<Case, 3> depths = {{
    {u"quick", QT_TRANSLATE_NOOP("Brindlark", "Quick")},
    {u"balanced", QT_TRANSLATE_NOOP("Brindlark", "Balanced")},
    {u"deep", QT_TRANSLATE_NOOP("Brindlark", "Deep")},
}};

constexpr std::array<Case, 3> clickElsewheres = {{
    {u"fade", QT_TRANSLATE_NOOP("Brindlark", "Fade the balloon")},
    {u"bar", QT_TRANSLATE_NOOP("Brindlark", "Shrink it to a bar")},
    {u"close", QT_TRANSLATE_NOOP("Brindlark", "Close the balloon")},
}};
constexpr std::array<const char *, 3> clickElsewhereExplanations = {
    QT_TRANSLATE_NOOP("Brindlark", "The balloon turns see-through, and clicks and scrolling pass to what is under "
                                   "it. Rest the pointer on it, or press ⌃⌥B, to bring it back."),
    QT_TRANSLATE_NOOP("Brindlark", "The balloon shrinks to a see-through bar, and clicks and scrolling pass to what "
                                   "is under it. Rest the pointer on it, or press ⌃⌥B, to open it again."),
    QT_TRANSLATE_NOOP("Brindlark", "The balloon closes. ⌃⌥B opens it again."),
};

constexpr std::array<Case, 4> scrollKeys = {{
    {u"controlOption", QT_TRANSLATE_NOOP("Brindlark", "⌃⌥ and the arrow keys")},
    {u"controlCommand", QT_TRANSLATE_NOOP("Brindlark", "⌃⌘ and the arrow keys")},
    {u"controlOptionShift", QT_TRANSLATE_NOOP("Brindlark", "⌃⌥⇧ and the arrow keys")},
    {u"off", QT_TRANSLATE_NOOP("Brindlark", "Off")},
}};

// The first title is bare key symbols with nothing to translate, so it carries no translation mark
// and SendKey::title() skips the lookup for it.
constexpr std::array<Case, 4> sendKeys = {{
    {u"hotkey", "⌃⌥G"},
    {u"doubleOption", QT_TRANSLATE_NOOP("Brindlark", "⌃⌥G or double-tap ⌥")},
    {u"doubleCommand", QT_TRANSLATE_NOOP("Brindlark", "⌃⌥G or double-tap ⌘")},
    {u"doubleControl", QT_TRANSLATE_NOOP("Brindlark", "⌃⌥G or double-tap ⌃")},
}};
constexpr std::array<const char *, 4> sendKeyShortLabels = {
    QT_TRANSLATE_NOOP("Brindlark", "press ⌃⌥G"),
    QT_TRANSLATE_NOOP("Brindlark", "double-tap ⌥"),
    QT_TRANSLATE_NOOP("Brindlark", "double-tap ⌘"),
    QT_TRANSLATE_NOOP("Brindlark", "double-tap ⌃"),
};

constexpr std::array<Case, 4> minimumSelections = {{
    {u"anything", QT_TRANSLATE_NOOP("Brindlark", "Anything")},
    {u"word", QT_TRANSLATE_NOOP("Brindlark", "A whole word")},
    {u"twoWords", QT_TRANSLATE_NOOP("Brindlark", "2 words or more")},
    {u"fiveWords", QT_TRANSLATE_NOOP("Brindlark", "5 words or more")},
}};

constexpr std::array<Case, 2> appRules = {{
    {u"allExcept", QT_TRANSLATE_NOOP("Brindlark", "Every app")},
    {u"only", QT_TRANSLATE_NOOP("Brindlark", "Only apps I choose")},
}};

// The counts the minimum-selection rule looks at, each counted only as far as the
// rule needs (3 letters or digits, 5 units), so a selection of a whole long document
// costs about as little as a sentence. Counts are of user-perceived characters: a
// letter with its combining accent, or a kana with its voicing mark, counts once.
struct SelectionCounts
{
    // These caps must be at least the largest thresholds that accepts() compares with. A rule
    // asking for 6 units would never be met while unitCap is 5.
    static constexpr qsizetype letterCap = 3;
    static constexpr qsizetype unitCap = 5;

    qsizetype letters = 0;
    qsizetype words = 0;
    qsizetype cjk = 0;
};

// Graphemes of a growing text, checked at doubling sizes so the total work stays linear.
class CappedGraphemes
{
public:
    explicit CappedGraphemes(qsizetype cap)
        : m_cap(cap)
        , m_nextCheck(cap)
    {
    }
    // Reflects the last check only, so false can also mean that the cap was reached since then.
    // That costs a few extra appends, never a wrong result, because count() measures again.
    bool full() const { return m_count >= m_cap; }
    void append(const QChar *units, qsizetype width)
    {
        m_text.append(units, width);
        // A text shorter than the cap in UTF-16 units can't hold that many graphemes, hence the
        // first check at the cap itself. With cap 3 and one-unit letters, checks fall at sizes 3,
        // 6, 12 and so on until the cap is reached.
        if (m_text.size() >= m_nextCheck) {
            m_count = TextUnits::graphemeCount(m_text);
            m_nextCheck = m_text.size() * 2;
        }
    }
    qsizetype count()
    {
        // Appending never lowers the count, so a count that reached the cap stands.
        if (!full())
            m_count = TextUnits::graphemeCount(m_text);
        return std::min(m_count, m_cap);
    }

private:
    QString m_text;
    qsizetype m_cap;
    qsizetype m_nextCheck;
    qsizetype m_count = 0;
};

// Walks the text once. Words are runs of non-whitespace, so a lone dash is a word too, and
// repeated or leading spaces add none. A CJK scalar can go into both letters and cjk, since the
// two tests are independent.
SelectionCounts countSelection(const QString &text)
{
    CappedGraphemes letters(SelectionCounts::letterCap);
    CappedGraphemes cjk(SelectionCounts::unitCap);
    qsizetype words = 0;
    bool inWord = false;
    TextUnits::forEachScalar(text, [&](char32_t scalar, qsizetype offset, qsizetype width) {
        const bool space = TextUnits::isWhitespaceScalar(scalar);
        if (!space && !inWord)
            ++words;
        // Updated after the test above, which needs the state of the previous scalar to see where
        // a word starts.
        inWord = !space;
        if (!letters.full() && isAlphanumericScalar(scalar))
            letters.append(text.constData() + offset, width);
        if (!cjk.full() && isCJKScalar(scalar))
            cjk.append(text.constData() + offset, width);
        // Past the caps nothing further can change the answer.
        return !(letters.full() && words >= SelectionCounts::unitCap);
    });
    // After an early stop cjk may be too low, but words has then reached 5 and accepts() uses the
    // larger of the two.
    return {letters.count(), std::min(words, SelectionCounts::unitCap), cjk.count()};
}

} // namespace

// ---- EngineKind

std::optional<EngineKind> EngineKind::fromRawValue(QStringView raw)
{
    return findRaw<EngineKind>(engineKinds, raw);
}

QString EngineKind::rawValue() const
{
    return engineKinds[std::size_t(m_value)].raw.toString();
}

QString EngineKind::title() const
{
    return localized(engineKinds[std::size_t(m_value)].title);
}

QString EngineKind::shortLabel() const
{
    return localized(engineShortLabels[std::size_t(m_value)]);
}

// ---- Depth

QList<Depth> Depth::allCases()
{
    return every<Depth>(depths);
}

std::optional<Depth> Depth::fromRawValue(QStringView raw)
{
    return findRaw<Depth>(depths, raw);
}

QString Depth::rawValue() const
{
    return depths[std::size_t(m_value)].raw.toString();
}

QString Depth::title() const
{
    return localized(depths[std::size_t(m_value)].title);
}

// ---- ClickElsewhere

QList<ClickElsewhere> ClickElsewhere::allCases()
{
    return every<ClickElsewhere>(clickElsewheres);
}

std::optional<ClickElsewhere> ClickElsewhere::fromRawValue(QStringView raw)
{
    return findRaw<ClickElsewhere>(clickElsewheres, raw);
}

QString ClickElsewhere::rawValue() const
{
    return clickElsewheres[std::size_t(m_value)].raw.toString();
}

QString ClickElsewhere::title() const
{
    return localized(clickElsewheres[std::size_t(m_value)].title);
}

QString ClickElsewhere::explanation() const
{
    return localized(clickElsewhereExplanations[std::size_t(m_value)]);
}

// ---- ScrollKeys

QList<ScrollKeys> ScrollKeys::allCases()
{
    return every<ScrollKeys>(scrollKeys);
}

std::optional<ScrollKeys> ScrollKeys::fromRawValue(QStringView raw)
{
    return findRaw<ScrollKeys>(scrollKeys, raw);
}

QString ScrollKeys::rawValue() const
{
    return scrollKeys[std::size_t(m_value)].raw.toString();
}

QString ScrollKeys::title() const
{
    return localized(scrollKeys[std::size_t(m_value)].title);
}

// Gives the modifier symbols alone, without the arrow keys. Off has no chord and yields an empty
// string, so callers must allow for that.
QString ScrollKeys::chord() const
{
    switch (m_value) {
    case ControlOption:
        return QStringLiteral("⌃⌥");
    case ControlCommand:
        return QStringLiteral("⌃⌘");
    case ControlOptionShift:
        return QStringLiteral("⌃⌥⇧");
    case Off:
        break;
    }
    return {};
}

// ---- SendKey

QList<SendKey> SendKey::allCases()
{
    return every<SendKey>(sendKeys);
}

std::optional<SendKey> SendKey::fromRawValue(QStringView raw)
{
    return findRaw<SendKey>(sendKeys, raw);
}

QString SendKey::rawValue() const
{
    return sendKeys[std::size_t(m_value)].raw.toString();
}

QString SendKey::title() const
{
    const char *english = sendKeys[std::size_t(m_value)].title;
    // The literal holds UTF-8 symbols, so the untranslated path has to decode it explicitly.
    return m_value == Hotkey ? QString::fromUtf8(english) : localized(english);
}

QString SendKey::shortLabel() const
{
    return localized(sendKeyShortLabels[std::size_t(m_value)]);
}

// ---- MinimumSelection

QList<MinimumSelection> MinimumSelection::allCases()
{
    return every<MinimumSelection>(minimumSelections);
}

std::optional<MinimumSelection> MinimumSelection::fromRawValue(QStringView raw)
{
    return findRaw<MinimumSelection>(minimumSelections, raw);
}

QString MinimumSelection::rawValue() const
{
    return minimumSelections[std::size_t(m_value)].raw.toString();
}

QString MinimumSelection::title() const
{
    return localized(minimumSelections[std::size_t(m_value)].title);
}

// Decides from capped counts, so a result of 5 units means "5 or more". "Hello world" has 3
// counted letters and 2 words: it passes Anything, Word and TwoWords but not FiveWords.
bool MinimumSelection::accepts(const QString &text) const
{
    const SelectionCounts counts = countSelection(text);
    // Applies to every setting, Anything included: a single letter, or punctuation alone such as
    // "-- **", is refused although it counts as words.
    if (counts.letters < 2)
        return false;
    // Text written without spaces would count as one word, so CJK characters stand in for words:
    // five in a row give words 1, cjk 5 and units 5.
    const qsizetype units = std::max(counts.words, counts.cjk);
    switch (m_value) {
    case Anything:
        return true;
    case Word:
        return counts.letters >= 3;
    case TwoWords:
        return units >= 2;
    case FiveWords:
        return units >= 5;
    }
    // Reached only when m_value is none of the enumerators above; such a value accepts nothing.
    return false;
}

// ---- AppRule

QList<AppRule> AppRule::allCases()
{
    return every<AppRule>(appRules);
}

std::optional<AppRule> AppRule::fromRawValue(QStringView raw)
{
    return findRaw<AppRule>(appRules, raw);
}

QString AppRule::rawValue() const
{
    return appRules[std::size_t(m_value)].raw.toString();
}

QString AppRule::title() const
{
    return localized(appRules[std::size_t(m_value)].title);
}

} // namespace AppSettings
