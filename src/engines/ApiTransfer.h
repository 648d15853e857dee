#pragma once

#include <QByteArray>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QObject>
#include <QPointer>

#include <chrono>

// One HTTP request to an API through the shared network manager. Redirects are
// followed only while they stay on the scheme, host and port the request was first
// sent to (APIOriginRedirects); any other redirect is delivered as the response itself.
// The request is abandoned when no data moves for the idle time-out, however long the
// whole transfer takes.
//
// Signals come in this order: responseStarted once, readyRead any number of times,
// then either finished or failed. A response is judged by its HTTP status: a status
// of 400 or more is an ordinary response here, not a failure; failed means the
// transfer itself broke (no connection, a connection lost mid-body, the time-out).
class ApiTransfer : public QObject
{
    Q_OBJECT

public:
    ApiTransfer(const QNetworkRequest &request, const QByteArray &verb, const QByteArray &body,
                std::chrono::milliseconds idleTimeout, QObject *parent = nullptr);
    ~ApiTransfer() override;

    void start();
    // Stops the transfer; no signal follows.
    void abort();

    // The HTTP status of the response, or 0 when it was no HTTP response.
    int status() const { return m_status; }
    // The reply of the response being delivered (headers and attributes), if any.
    QNetworkReply *reply() const { return m_reply; }
    // How many redirects were followed.
    int redirectsFollowed() const { return m_redirects; }
    // The whole request has been written to the connection (or a response came).
    bool isRequestSent() const { return m_sent; }

    qint64 bytesAvailable() const;
    QByteArray read(qint64 maxSize);
    QByteArray readAll();

    // The text shown when the idle time-out ended a transfer.
    static QString timeoutText();
    // Redirects followed at most before the next one is delivered as the response.
    static constexpr int kMaxRedirects = 16;

Q_SIGNALS:
    // Once, when the whole request has been written to the connection; before
    // responseStarted at the latest.
    void requestSent();
    void responseStarted();
    void readyRead();
    void finished();
    // `error` is the network's code; an idle time-out is TimeoutError.
    void failed(const QString &text, QNetworkReply::NetworkError error);

private:
    void send(const QNetworkRequest &request, const QByteArray &verb, const QByteArray &body);
    void onMetaData();
    void onReadyRead();
    void onFinished();
    // Emits responseStarted unless done already; false when a redirect is being
    // followed or the receiver stopped the transfer meanwhile.
    bool announce();
    bool followRedirect();
    void dropReply();
    void markSent();

    QNetworkRequest m_original;
    QByteArray m_verb;
    QByteArray m_body;
    std::chrono::milliseconds m_idleTimeout;
    QPointer<QNetworkReply> m_reply;
    int m_status = 0;
    int m_redirects = 0;
    bool m_started = false;
    bool m_done = false;
    bool m_sent = false;
};
