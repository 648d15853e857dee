/*
 * Turns failures of the hosted service into one sentence for the user. A reply that arrived goes
 * through serviceErrorMessage, which prefers the server's own words to a sentence chosen by
 * status; a transfer that broke goes through networkErrorMessage, which asks the offline probe
 * before it looks at the error code. The remaining functions return fixed sentences. Translated
 * text is looked up under one shared context.
 */
#include "service/ServiceErrors.h"

#include "service/ServiceConfig.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkInformation>

namespace {

QString tr(const char *text)
{
    // The context and the English text together form the lookup key: changing either one loses the
    // existing translation, and the English text is shown instead.
    return QCoreApplication::translate("BrindlarkAccount", text);
}

} // namespace

namespace ServiceErrors {

QString serviceErrorMessage(QByteArrayView body, int status)
{
    // A body that is not JSON, or was cut off inside its object, gives a null document. That and a
    // missing or wrongly typed field all fall through to the status sentences.
    const QJsonDocument document = QJsonDocument::fromJson(body.toByteArray());
    if (document.isObject()) {
        const QJsonValue error = document.object().value(QLatin1String("error"));
        if (error.isObject()) {
            const QJsonValue message = error.toObject().value(QLatin1String("message"));
            if (message.isString() && !message.toString().isEmpty())
                return message.toString();
        }
    }
    switch (status) {
    case 401:
        return tr("This computer is signed out of Brindlark. Sign in again in Settings > Answers.");
    case 429:
        return tr("Too many requests at once. Give it a moment.");
    case 503:
        return tr("Brindlark's server is busy. Try again in a minute.");
    // Also reached with status 0, which then shows as "error 0".
    default:
        return tr("Brindlark's server had a problem (error %1). Try again in a minute; if it keeps happening, "
                  "write to %2.")
            .arg(status)
            .arg(QString::fromLatin1(ServiceConfig::supportEmail));
    }
}

bool systemReportsOffline()
{
    // The instance is null until a backend is loaded, so the first call loads one. Where none is
    // available it stays null, and the answer is false: only a definite Disconnected counts as
    // offline, not an unknown state.
    if (!QNetworkInformation::instance())
        QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability);
    const QNetworkInformation *information = QNetworkInformation::instance();
    return information && information->reachability() == QNetworkInformation::Reachability::Disconnected;
}

QString networkErrorMessage(QNetworkReply::NetworkError error, const QString &errorText, const OfflineProbe &offline)
{
    // An empty probe is allowed and skips this check. A probe that says offline outranks every
    // error code.
    if (offline && offline())
        return tr("This computer is offline.");
    switch (error) {
    // Qt's words for a connection lost on the way (the network went down or the
    // link was dropped mid-request): the computer is offline, whatever the system's
    // reachability says a moment later.
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
        return tr("This computer is offline.");
    // Failures on the way to the server, proxies included, share one sentence; codes not listed
    // here show the caller's text.
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::TimeoutError:
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyConnectionClosedError:
    case QNetworkReply::ProxyNotFoundError:
    case QNetworkReply::ProxyTimeoutError:
    case QNetworkReply::ProxyAuthenticationRequiredError:
    case QNetworkReply::UnknownProxyError:
        return tr("Brindlark's server could not be reached. Check your connection and try again.");
    default:
        return errorText;
    }
}

QString unreadableReplyMessage()
{
    return tr("Brindlark's server sent a reply that could not be read.");
}

QString unavailableBuildMessage()
{
    return tr("Hosted answers are unavailable in this build.");
}

QString signedOutMessage()
{
    return tr("This computer was signed out. Sign in again in Settings > Answers.");
}

QString startAgainMessage()
{
    return tr("This sign-in link has expired or did not start on this computer. Start the sign-in again from "
              "Brindlark.");
}

QString browserStartMessage()
{
    return tr("Could not start browser sign-in. Try again.");
}

QString tokenNotSavedMessage()
{
    return tr("Brindlark could not save the sign-in token in the keyring.");
}

QString keyringLockedMessage()
{
    return tr("Brindlark could not read your sign-in: the keyring is locked or unavailable. Unlock it and try "
              "again.");
}

} // namespace ServiceErrors
