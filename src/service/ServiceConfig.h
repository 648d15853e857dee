#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QUrl>

#include <optional>

class BuildInfo;

// Where Brindlark's hosted service lives, as this build (or, for tests and staging,
// the environment) names it: the base address, the site, whether hosted answers are
// offered, the keyring names of the account's secrets and the address of each
// request. Without a base address there is no hosted service at all.
//
// The configured text is kept as written: keyring names and request addresses are
// built from it, because QUrl lowercases scheme and host and may re-encode, and a
// token stored for one spelling must not be found under another.
class ServiceConfig
{
public:
    // Nothing under this domain may receive the account token: it is the model
    // provider's, whose API keys the user may also keep here.
    static constexpr const char *reservedDomain = "anthropic.com";
    static constexpr const char *supportEmail = "support@brindlark.app";
    static constexpr const char *apiURLVariable = "BRINDLARK_API_URL";
    static constexpr const char *hostedAnswersVariable = "BRINDLARK_HOSTED_ANSWERS_ENABLED";

    // No hosted service.
    ServiceConfig() = default;
    // A base address already accepted by the rule (tests).
    ServiceConfig(const std::optional<QString> &apiBaseText, const std::optional<QString> &siteText,
                  const std::optional<QString> &hostedAnswersText, const QString &version = {});

    // The build's keys; the environment's variables, when set, stand in for the
    // build's base address and hosted switch (a refused address is ignored and
    // logged once).
    static ServiceConfig fromBuild(const BuildInfo &build,
                                   const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment());

    // The address rule: https only (any letter case), a host that is not only dots
    // and not the reserved domain or under it, no user, password, query or
    // fragment. `allowLoopbackHttp` also takes http to this computer (overrides).
    // The URL as parsed; none when refused.
    static std::optional<QUrl> acceptedAddress(const QString &text, bool allowLoopbackHttp = false);
    // "1", or "YES" in any letter case.
    static bool isSwitchedOn(const std::optional<QString> &text);

    std::optional<QUrl> apiBaseURL() const;
    // The base address exactly as configured; empty without one.
    const QString &apiBaseText() const { return m_apiBaseText; }
    // The site the build names (an https address); none when it names none, so no
    // link leads to an address nobody chose.
    std::optional<QUrl> siteURL() const;
    bool hostedAnswersEnabled() const;
    // "account-token-<base>" / "account-browser-proof-<base>"; none without a base.
    std::optional<QString> tokenAccountName() const;
    std::optional<QString> pendingSignInAccountName() const;
    // The base with the path appended ("/" between when the base's path lacks one).
    std::optional<QUrl> requestURL(const QString &path) const;
    // The program's version, for User-Agent headers.
    const QString &version() const { return m_version; }

    // The same appending rule on any accepted base address.
    static QUrl appendPath(const QString &baseText, const QString &path);

private:
    QString m_apiBaseText;
    QString m_siteText;
    bool m_hostedSwitch = false;
    QString m_version;
};
