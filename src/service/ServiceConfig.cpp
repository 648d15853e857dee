/*
 * Decides which hosted-service address may be used and derives request addresses and keyring names
 * from it. fromBuild gathers the build's values, lets the environment override some, and passes
 * them to the constructor, with acceptedAddress as the gate on the way. The accessors then work
 * from the stored text, where an empty base text means there is no hosted service, so the switch,
 * names and request addresses all give nothing without one.
 */
#include "service/ServiceConfig.h"

#include "platform/BuildInfo.h"
#include "platform/Log.h"

#include <QHostAddress>

namespace {

bool isLoopbackHost(const QString &host)
{
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    // QHostAddress parses only literal addresses, so any other name gives a null address and is
    // refused without a lookup. The whole 127.x.x.x range counts, as does ::1.
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

const Logger &serviceLogger()
{
    static const Logger logger(QStringLiteral("service"));
    return logger;
}

} // namespace

ServiceConfig::ServiceConfig(const std::optional<QString> &apiBaseText, const std::optional<QString> &siteText,
                             const std::optional<QString> &hostedAnswersText, const QString &version)
    : m_version(version)
{
    // Taken without a check, because the default rule would refuse an http loopback override that
    // fromBuild has already accepted. Other callers must check the base themselves; the site is
    // checked here.
    if (apiBaseText)
        m_apiBaseText = *apiBaseText;
    if (siteText && acceptedAddress(*siteText))
        m_siteText = *siteText;
    m_hostedSwitch = isSwitchedOn(hostedAnswersText);
}

std::optional<QUrl> ServiceConfig::acceptedAddress(const QString &text, bool allowLoopbackHttp)
{
    const QUrl url(text, QUrl::StrictMode);
    if (text.isEmpty() || !url.isValid())
        return std::nullopt;
    const QString scheme = url.scheme().toLower();
    QString host = url.host().toLower();
    const bool https = scheme == QLatin1String("https");
    const bool loopbackHttp = allowLoopbackHttp && scheme == QLatin1String("http") && isLoopbackHost(host);
    if (!https && !loopbackHttp)
        return std::nullopt;
    // Dots around the host are stripped only from this copy, so that the reserved domain written
    // with a trailing dot still matches below. The returned URL keeps the host as parsed.
    while (host.startsWith(QLatin1Char('.')))
        host.remove(0, 1);
    while (host.endsWith(QLatin1Char('.')))
        host.chop(1);
    if (host.isEmpty())
        return std::nullopt;
    const QString reserved = QString::fromLatin1(reservedDomain);
    // The added dot limits the suffix match to real subdomains: "api." before the reserved domain
    // is refused, while a longer name that merely ends in the same letters passes.
    if (host == reserved || host.endsWith(QLatin1Char('.') + reserved))
        return std::nullopt;
    if (!url.userInfo().isEmpty() || url.hasQuery() || url.hasFragment())
        return std::nullopt;
    // "https://user@host" carries an empty password form QUrl reports as user info.
    if (text.section(QLatin1String("//"), 1).section(QLatin1Char('/'), 0, 0).contains(QLatin1Char('@')))
        return std::nullopt;
    return url;
}

bool ServiceConfig::isSwitchedOn(const std::optional<QString> &text)
{
    return text && (*text == QLatin1String("1") || text->toUpper() == QLatin1String("YES"));
}

ServiceConfig ServiceConfig::fromBuild(const BuildInfo &build, const QProcessEnvironment &environment)
{
    std::optional<QString> base;
    // Checked without the loopback allowance, so a build cannot name an http address; only the
    // environment variable can.
    if (const std::optional<QString> built = build.value(QString::fromLatin1(BuildInfo::apiURLKey));
        built && acceptedAddress(*built))
        base = built;
    std::optional<QString> hosted = build.value(QString::fromLatin1(BuildInfo::hostedAnswersEnabledKey));

    const QString apiVariable = QString::fromLatin1(apiURLVariable);
    // A variable that is set but empty is refused and logged like any bad address, and the build's
    // base stays in force.
    if (environment.contains(apiVariable)) {
        const QString value = environment.value(apiVariable).trimmed();
        // Never written whole: a refused address may carry a password or a query.
        const QString shown = QUrl(value).toString(QUrl::RemoveUserInfo | QUrl::RemoveQuery | QUrl::RemoveFragment);
        if (acceptedAddress(value, true)) {
            base = value;
            serviceLogger().info(QStringLiteral("hosted service at %1, set by %2"),
                                 {Logger::pub(shown), Logger::pub(apiURLVariable)});
        } else {
            serviceLogger().error(QStringLiteral("%1 %2 ignored: only https, or http to this computer, is accepted"),
                                  {Logger::pub(apiURLVariable), Logger::pub(shown)});
        }
    }
    const QString hostedVariable = QString::fromLatin1(hostedAnswersVariable);
    // Unlike the address, this replaces the build's value whatever it holds: an empty variable
    // turns hosted answers off.
    if (environment.contains(hostedVariable))
        hosted = environment.value(hostedVariable);

    return ServiceConfig(base, build.value(QString::fromLatin1(BuildInfo::siteURLKey)), hosted, build.version());
}

std::optional<QUrl> ServiceConfig::apiBaseURL() const
{
    if (m_apiBaseText.isEmpty())
        return std::nullopt;
    return QUrl(m_apiBaseText, QUrl::StrictMode);
}

std::optional<QUrl> ServiceConfig::siteURL() const
{
    if (m_siteText.isEmpty())
        return std::nullopt;
    return QUrl(m_siteText, QUrl::StrictMode);
}

bool ServiceConfig::hostedAnswersEnabled() const
{
    return !m_apiBaseText.isEmpty() && m_hostedSwitch;
}

std::optional<QString> ServiceConfig::tokenAccountName() const
{
    // The name uses the text as configured, so even an added trailing slash gives another name,
    // under which an earlier token is not found.
    if (m_apiBaseText.isEmpty())
        return std::nullopt;
    return QStringLiteral("account-token-") + m_apiBaseText;
}

std::optional<QString> ServiceConfig::pendingSignInAccountName() const
{
    if (m_apiBaseText.isEmpty())
        return std::nullopt;
    return QStringLiteral("account-browser-proof-") + m_apiBaseText;
}

std::optional<QUrl> ServiceConfig::requestURL(const QString &path) const
{
    if (m_apiBaseText.isEmpty())
        return std::nullopt;
    return appendPath(m_apiBaseText, path);
}

QUrl ServiceConfig::appendPath(const QString &baseText, const QString &path)
{
    // The path is read fully encoded and set in strict mode, so escapes such as %2F in the base
    // survive. The appended path must therefore be percent-encoded already and have no leading
    // slash: base path "/api" plus "v1/me" gives "/api/v1/me".
    QUrl url(baseText, QUrl::StrictMode);
    QString basePath = url.path(QUrl::FullyEncoded);
    if (!basePath.endsWith(QLatin1Char('/')))
        basePath += QLatin1Char('/');
    url.setPath(basePath + path, QUrl::StrictMode);
    return url;
}
