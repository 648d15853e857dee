#pragma once

#include "service/ServiceErrors.h"

#include <QByteArray>
#include <QJsonObject>
#include <QNetworkReply>
#include <QObject>
#include <QString>
#include <QUrl>

#include <chrono>
#include <functional>
#include <optional>

class ApiTransfer;

// What one request to the hosted service brought back.
struct ServiceReply
{
    bool transportFailed = false; // no response: no connection, lost, timed out
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
    QString errorText;
    int status = 0;         // 0: the response was not HTTP
    QByteArray body;        // whole for a 200 (up to the cap), else at most 65537 bytes
    bool tooLarge = false;  // a 200 whose body passed the cap; the transfer was stopped

    // The JSON object of a readable 200 reply; none otherwise.
    std::optional<QJsonObject> object() const;
    // The user's sentence when the reply is no readable 200 reply; none when it is.
    std::optional<QString> failureMessage(const ServiceErrors::OfflineProbe &offline
                                          = ServiceErrors::systemReportsOffline) const;
};

// One JSON request to the hosted service through ApiTransfer: redirects only to the
// same scheme, host and port, an idle time-out, the reply read whole but never past
// its cap. Calls `done` once, from the event loop, then deletes itself; abort() or
// the owner's end stops it without a call.
class ServiceRequest : public QObject
{
    Q_OBJECT

public:
    using Done = std::function<void(const ServiceReply &)>;

    static constexpr qsizetype kMaxReplyBytes = 1 << 20;
    static constexpr qsizetype kMaxErrorBytes = 65537;

    // GET; `ignoreCache` asks past any cached copy. "Authorization" only with a token.
    static ServiceRequest *get(const QUrl &url, const std::optional<QString> &token,
                               std::chrono::milliseconds idleTimeout, QObject *owner, Done done,
                               bool ignoreCache = false);
    // POST of a JSON object with "Content-Type: application/json".
    static ServiceRequest *postJSON(const QUrl &url, const QJsonObject &body, const std::optional<QString> &token,
                                    std::chrono::milliseconds idleTimeout, QObject *owner, Done done);

    // A token with a control character would add header lines: it is never sent.
    static bool isSendableToken(const QString &token);

    void abort();

private:
    ServiceRequest(QObject *owner, Done done);
    void start(const QUrl &url, const QByteArray &verb, const QByteArray &body, const std::optional<QString> &token,
               std::chrono::milliseconds idleTimeout, bool json, bool ignoreCache);
    void readAvailable();
    void complete();

    ApiTransfer *m_transfer = nullptr;
    Done m_done;
    ServiceReply m_reply;
    bool m_over = false;
};
