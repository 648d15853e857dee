#pragma once

#include <QHash>
#include <QString>

#include <optional>

// Keys fixed when the program is built (the hosted service's addresses and whether
// hosted answers are offered): CMake cache strings written into a generated header.
// A key whose cache string is empty is absent, so a default build has no hosted
// service. Tests make their own with the keys they need.
class BuildInfo
{
public:
    static constexpr const char *apiURLKey = "BrindlarkAPIURL";
    static constexpr const char *siteURLKey = "BrindlarkSiteURL";
    static constexpr const char *hostedAnswersEnabledKey = "BrindlarkHostedAnswersEnabled";

    BuildInfo() = default;
    explicit BuildInfo(QHash<QString, QString> values, QString version = {});

    // The keys of this build.
    static const BuildInfo &current();

    // The key's text; none when the build left it empty.
    std::optional<QString> value(const QString &key) const;
    // The program's version, "0.1.0".
    const QString &version() const { return m_version; }

private:
    QHash<QString, QString> m_values;
    QString m_version;
};
