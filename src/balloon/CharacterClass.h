#pragma once

#include <QStringView>

// Unicode character classes the answer text engines decide by. They follow the
// Unicode properties, not QChar's general categories: "numeric" includes CJK
// numerals, "alphabetic" includes letter-like numbers and vowel signs.
namespace CharacterClass {

// Has a numeric value (Numeric_Type is not None): ASCII and other scripts' digits, fractions, CJK numerals.
bool isNumeric(char32_t scalar);
// Alphabetic property.
bool isAlphabetic(char32_t scalar);
// Uppercase property.
bool isUppercase(char32_t scalar);
// Joins the character before it into one user-perceived character (Extend, ZWJ, SpacingMark).
bool continuesGrapheme(char32_t scalar);
// General category Zs (space separators: space, no-break space, em space, …).
bool isSpaceSeparator(char32_t scalar);

// The scalar that starts at `index` (a lone surrogate stands for itself) and how many UTF-16 units it takes.
inline char32_t scalarAt(QStringView text, qsizetype index, qsizetype *units)
{
    const char16_t unit = text[index].unicode();
    if (QChar::isHighSurrogate(unit) && index + 1 < text.size() && QChar::isLowSurrogate(text[index + 1].unicode())) {
        *units = 2;
        return QChar::surrogateToUcs4(unit, text[index + 1].unicode());
    }
    *units = 1;
    return unit;
}

// Whether the character at `index` joins the one before it. Below U+0300 nothing does.
inline bool continuesAt(QStringView text, qsizetype index)
{
    if (index >= text.size() || text[index].unicode() < 0x300)
        return false;
    qsizetype units = 0;
    return continuesGrapheme(scalarAt(text, index, &units));
}

// Whether the user-perceived character at `index` is exactly `ch` (an ASCII or BMP character).
inline bool isCharAt(QStringView text, qsizetype index, char16_t ch)
{
    return index < text.size() && text[index].unicode() == ch && !continuesAt(text, index + 1);
}

} // namespace CharacterClass
