/*
 * Holds the raw text, title, finished label and symbol name of each action in one table indexed by
 * the enum value. Raw text and symbol are returned as they stand, while the title and the label
 * pass through the application's translator at each call. Reading a raw text back searches the
 * same table, so both directions agree.
 */
#include "history/BrindMode.h"

#include <QCoreApplication>

#include <array>

namespace {

struct Texts
{
    QStringView raw;
    const char *title;
    const char *doneLabel;
    QStringView symbol;
};

// The row order must follow `BrindMode::Value`, because every accessor uses the value as an index
// without a search.
constexpr std::array<Texts, 6> table = {{
    {u"auto", QT_TRANSLATE_NOOP("Brindlark", "Auto"), QT_TRANSLATE_NOOP("Brindlark", "Another pass"), u"sparkle"},
    {u"explain", QT_TRANSLATE_NOOP("Brindlark", "Explain"), QT_TRANSLATE_NOOP("Brindlark", "Explained"),
     u"text.magnifyingglass"},
    {u"answer", QT_TRANSLATE_NOOP("Brindlark", "Answer"), QT_TRANSLATE_NOOP("Brindlark", "Answered"),
     u"checkmark.bubble"},
    {u"simplify", QT_TRANSLATE_NOOP("Brindlark", "Simplify"), QT_TRANSLATE_NOOP("Brindlark", "Simplified"),
     u"lightbulb"},
    {u"summarize", QT_TRANSLATE_NOOP("Brindlark", "Summarize"), QT_TRANSLATE_NOOP("Brindlark", "Summarized"),
     u"text.alignleft"},
    {u"translate", QT_TRANSLATE_NOOP("Brindlark", "Translate"), QT_TRANSLATE_NOOP("Brindlark", "Translated"),
     u"character.bubble"},
}};

} // namespace

QList<BrindMode> BrindMode::allCases()
{
    // A new action has to be added here too, or pickers built from this list will not offer it.
    return {Auto, Explain, Answer, Simplify, Summarize, Translate};
}

std::optional<BrindMode> BrindMode::fromRawValue(QStringView raw)
{
    // Compares whole texts: "translate" gives index 5, `Translate`, while "Translate" gives none
    // and leaves the fallback to the caller.
    for (std::size_t i = 0; i < table.size(); ++i)
        if (table[i].raw == raw)
            return BrindMode(Value(i));
    return std::nullopt;
}

QString BrindMode::rawValue() const
{
    return table[std::size_t(m_value)].raw.toString();
}

QString BrindMode::title() const
{
    return QCoreApplication::translate("Brindlark", table[std::size_t(m_value)].title);
}

QString BrindMode::doneLabel() const
{
    return QCoreApplication::translate("Brindlark", table[std::size_t(m_value)].doneLabel);
}

QString BrindMode::symbol() const
{
    return table[std::size_t(m_value)].symbol.toString();
}
