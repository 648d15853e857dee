/*
 * Classifies single code points through ICU's Unicode properties, answering ASCII by plain
 * comparisons without a library call.
 */
#include "balloon/CharacterClass.h"

#include <unicode/uchar.h>

namespace CharacterClass {

bool isNumeric(char32_t scalar)
{
    if (scalar < 0x80)
        return scalar >= '0' && scalar <= '9';
    return u_getIntPropertyValue(UChar32(scalar), UCHAR_NUMERIC_TYPE) != U_NT_NONE;
}

bool isAlphabetic(char32_t scalar)
{
    if (scalar < 0x80)
        return (scalar >= 'a' && scalar <= 'z') || (scalar >= 'A' && scalar <= 'Z');
    return u_hasBinaryProperty(UChar32(scalar), UCHAR_ALPHABETIC);
}

bool isUppercase(char32_t scalar)
{
    if (scalar < 0x80)
        return scalar >= 'A' && scalar <= 'Z';
    return u_hasBinaryProperty(UChar32(scalar), UCHAR_UPPERCASE);
}

bool continuesGrapheme(char32_t scalar)
{
    // The same bound as in continuesAt(); the two have to agree.
    if (scalar < 0x300)
        return false;
    switch (u_getIntPropertyValue(UChar32(scalar), UCHAR_GRAPHEME_CLUSTER_BREAK)) {
    case U_GCB_EXTEND:
    case U_GCB_ZWJ:
    case U_GCB_SPACING_MARK:
        return true;
    default:
        return false;
    }
}

bool isSpaceSeparator(char32_t scalar)
{
    // A tab is a control character, not a separator, so the space is the only ASCII match.
    if (scalar < 0x80)
        return scalar == ' ';
    return u_charType(UChar32(scalar)) == U_SPACE_SEPARATOR;
}

} // namespace CharacterClass
