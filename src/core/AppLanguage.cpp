/*
 * Reduces the list of preferred languages to its first entry, from which the code, the layout
 * direction and the prompt language are all derived. Later entries are never consulted.
 */
#include "core/AppLanguage.h"

#include <array>

namespace AppLanguage {

QString preferredLocalization(const QStringList &uiLanguages)
{
    // Must come before first(), which needs a non-empty list.
    if (uiLanguages.isEmpty())
        return QStringLiteral("en");
    const QString first = uiLanguages.first().trimmed();
    // "C" and "POSIX" name locales without a language, so they count as English.
    if (first.isEmpty() || first == u"C" || first == u"POSIX")
        return QStringLiteral("en");
    return first;
}

QString appLanguageCode(const QStringList &uiLanguages)
{
    return preferredLocalization(uiLanguages).left(2);
}

Qt::LayoutDirection appLayoutDirection(const QStringList &uiLanguages)
{
    return QLocale(preferredLocalization(uiLanguages)).textDirection() == Qt::RightToLeft ? Qt::RightToLeft
                                                                                         : Qt::LeftToRight;
}

QString promptLanguageName(const QStringList &uiLanguages)
{
    struct Entry
    {
        QStringView code;
        QStringView name;
    };
    static constexpr std::array<Entry, 5> table = {{
        {u"en", u"English"},
        {u"ar", u"Arabic"},
        {u"fr", u"French"},
        {u"es", u"Spanish"},
        {u"de", u"German"},
    }};
    // "fr-CA" gives "fr" and finds French; "pt-BR" gives "pt", matches no entry and falls through
    // to English.
    const QString code = appLanguageCode(uiLanguages);
    for (const Entry &entry : table)
        if (entry.code == code)
            return entry.name.toString();
    return QStringLiteral("English");
}

} // namespace AppLanguage
