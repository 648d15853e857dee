#include "platform/BuildInfo.h"

#include "BuildInfoValues.h"

#include <utility>

BuildInfo::BuildInfo(QHash<QString, QString> values, QString version)
    : m_version(std::move(version))
{
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        if (!it.value().isEmpty())
            m_values.insert(it.key(), it.value());
}

const BuildInfo &BuildInfo::current()
{
    static const BuildInfo info(
        {
            {QString::fromLatin1(apiURLKey), QStringLiteral(BRINDLARK_API_URL_VALUE)},
            {QString::fromLatin1(siteURLKey), QStringLiteral(BRINDLARK_SITE_URL_VALUE)},
            {QString::fromLatin1(hostedAnswersEnabledKey), QStringLiteral(BRINDLARK_HOSTED_ANSWERS_ENABLED_VALUE)},
        },
        QStringLiteral(BRINDLARK_VERSION_STRING));
    return info;
}

std::optional<QString> BuildInfo::value(const QString &key) const
{
    const auto found = m_values.constFind(key);
    if (found == m_values.cend())
        return std::nullopt;
    return *found;
}
