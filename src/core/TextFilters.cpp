#include "core/TextFilters.h"

#include "platform/TextUnits.h"

#include <QChar>

bool isAlphanumericScalar(char32_t scalar)
{
    switch (QChar::category(scalar)) {
    case QChar::Letter_Uppercase:
    case QChar::Letter_Lowercase:
    case QChar::Letter_Titlecase:
    case QChar::Letter_Modifier:
    case QChar::Letter_Other:
    case QChar::Mark_NonSpacing:
    case QChar::Mark_SpacingCombining:
    case QChar::Mark_Enclosing:
    case QChar::Number_DecimalDigit:
    case QChar::Number_Letter:
    case QChar::Number_Other:
        return true;
    default:
        return false;
    }
}

bool isCJKScalar(char32_t scalar)
{
    return (scalar >= 0xAC00 && scalar <= 0xD7AF) || (scalar >= 0x3040 && scalar <= 0x30FF)
        || (scalar >= 0x4E00 && scalar <= 0x9FFF);
}

namespace {

// One pass over the scalars; a lone surrogate is a scalar of its own and is dropped
// by both tests (its category is "surrogate", its value outside the CJK ranges).
template<typename Keep>
QString keepScalars(const QString &text, Keep keep)
{
    QString out;
    if (text.isEmpty())
        return out;
    out.reserve(text.size());
    TextUnits::forEachScalar(text, [&](char32_t scalar, qsizetype offset, qsizetype width) {
        if (keep(scalar))
            out.append(text.constData() + offset, width);
        return true;
    });
    return out;
}

} // namespace

QString onlyAlphanumerics(const QString &text)
{
    return keepScalars(text, isAlphanumericScalar);
}

QString onlyCJK(const QString &text)
{
    return keepScalars(text, isCJKScalar);
}
