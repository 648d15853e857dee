/*
 * Maps each answer style to its stored raw text and its display texts through one constant table.
 * The enum value is the index into that table, in both directions: lookups by style index it
 * directly, and reading a raw text scans for the row and turns its position back into a style.
 * Display texts are translated at each call, while raw texts never are.
 */
#include "history/AnswerStyle.h"

#include <QCoreApplication>

#include <array>

namespace {

// The views and pointers refer to string literals, which live as long as the program, so the table
// owns nothing.
struct Texts
{
    QStringView raw;
    const char *title;
    const char *detail;
};

// Rows must stand in the order of `AnswerStyle::Value`, or a style would show and store another
// one's texts. QT_TRANSLATE_NOOP only marks a text for extraction; the context "Brindlark" must
// match the one passed to `translate` below. Changing a raw text makes values stored under the old
// one unreadable.
constexpr std::array<Texts, 8> table = {{
    {u"standard", QT_TRANSLATE_NOOP("Brindlark", "Standard"),
     QT_TRANSLATE_NOOP("Brindlark", "A direct answer with supporting detail.")},
    {u"brief", QT_TRANSLATE_NOOP("Brindlark", "Brief"),
     QT_TRANSLATE_NOOP("Brindlark", "The gist in one or two sentences. Nothing else.")},
    {u"plain", QT_TRANSLATE_NOOP("Brindlark", "Plain words"),
     QT_TRANSLATE_NOOP("Brindlark",
                       "Everyday words and one comparison from daily life, for a subject that is new to you.")},
    {u"steps", QT_TRANSLATE_NOOP("Brindlark", "Step by step"),
     QT_TRANSLATE_NOOP("Brindlark", "Numbered steps, one idea each, in the order things happen.")},
    {u"expert", QT_TRANSLATE_NOOP("Brindlark", "Expert"),
     QT_TRANSLATE_NOOP("Brindlark", "Dense and precise, in the field's own terms. No basics, no analogies.")},
    {u"tutor", QT_TRANSLATE_NOOP("Brindlark", "Tutor"),
     QT_TRANSLATE_NOOP("Brindlark", "Explains the idea, then asks one question so you can check you have it.")},
    {u"adhd", QT_TRANSLATE_NOOP("Brindlark", "ADHD-friendly"),
     QT_TRANSLATE_NOOP("Brindlark", "The point first in bold, a few short bullets, one thing to remember. The same "
                                    "layout every time.")},
    {u"dyslexia", QT_TRANSLATE_NOOP("Brindlark", "Dyslexia-friendly"),
     QT_TRANSLATE_NOOP("Brindlark", "Short plain sentences, one idea per line, generous spacing, and the point "
                                    "repeated at the end.")},
}};

} // namespace

QList<AnswerStyle> AnswerStyle::allCases()
{
    // Listed by hand, so a new style must be added here as well as to the enum and the table.
    return {Standard, Brief, Plain, Steps, Expert, Tutor, Adhd, Dyslexia};
}

std::optional<AnswerStyle> AnswerStyle::fromRawValue(QStringView raw)
{
    // The row number becomes the value: "steps" is found at index 3, which is `Steps`. An unknown
    // or empty text matches no row.
    for (std::size_t i = 0; i < table.size(); ++i)
        if (table[i].raw == raw)
            return AnswerStyle(Value(i));
    return std::nullopt;
}

QString AnswerStyle::rawValue() const
{
    return table[std::size_t(m_value)].raw.toString();
}

QString AnswerStyle::title() const
{
    return QCoreApplication::translate("Brindlark", table[std::size_t(m_value)].title);
}

QString AnswerStyle::detail() const
{
    return QCoreApplication::translate("Brindlark", table[std::size_t(m_value)].detail);
}
