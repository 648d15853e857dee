#pragma once

#include <QByteArrayView>
#include <QNetworkReply>
#include <QString>

#include <functional>

// The sentences in which the hosted service's failures reach the user.
namespace ServiceErrors {

// The service's own message ({"error": {"message": "…"}}, not empty) for any status;
// otherwise the sentence for the status (0: the response was not HTTP).
QString serviceErrorMessage(QByteArrayView body, int status);

// True while the system knows this computer has no network at all.
using OfflineProbe = std::function<bool()>;
bool systemReportsOffline();

// The sentence for a transfer that broke: offline, the server unreachable, or the
// network's own text.
QString networkErrorMessage(QNetworkReply::NetworkError error, const QString &errorText,
                            const OfflineProbe &offline = systemReportsOffline);

// A 200 reply that is not what the request expects.
QString unreadableReplyMessage();
// A request asked for in a build without a hosted service.
QString unavailableBuildMessage();
QString signedOutMessage();      // the account read or an answer found the token refused
QString startAgainMessage();     // a sign-in link with no sign-in started here
QString browserStartMessage();   // the browser sign-in could not be started
QString tokenNotSavedMessage();  // the keyring refused the token
QString keyringLockedMessage();  // the token cannot be read: keyring locked or unavailable

} // namespace ServiceErrors
