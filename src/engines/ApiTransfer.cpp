/*
 * Runs one logical request over one or more network replies, a new one for each redirect followed.
 * Reply signals enter through onMetaData(), onReadyRead() and onFinished(), which make sure the
 * response is announced before its data or its normal end. m_reply is the reply in use and becomes
 * null on abort, so a null m_reply after an emitted signal means the receiver stopped the
 * transfer. Receivers may also destroy this object in a slot, hence the QPointer guards.
 */
#include "engines/ApiTransfer.h"

#include "engines/APIOriginRedirects.h"
#include "engines/SharedNetwork.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>

namespace {

// Errors Qt derives from an HTTP status of 400 or more (as opposed to a broken transfer).
bool isStatusError(QNetworkReply::NetworkError error)
{
    // These are Qt's error codes, not HTTP statuses: a 404 arrives as ContentNotFoundError (203)
    // and a 500 as InternalServerError (401). Statuses 400 and 407 have codes outside the two
    // ranges and are named separately.
    const int code = int(error);
    return (code >= 201 && code <= 299) || code == QNetworkReply::ProtocolInvalidOperationError
           || (code >= 401 && code <= 499) || error == QNetworkReply::ProxyAuthenticationRequiredError;
}

bool isRedirectStatus(int status)
{
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

} // namespace

ApiTransfer::ApiTransfer(const QNetworkRequest &request, const QByteArray &verb, const QByteArray &body,
                         std::chrono::milliseconds idleTimeout, QObject *parent)
    : QObject(parent)
    , m_original(request)
    , m_verb(verb)
    , m_body(body)
    , m_idleTimeout(idleTimeout)
{
}

ApiTransfer::~ApiTransfer()
{
    dropReply();
}

QString ApiTransfer::timeoutText()
{
    return QCoreApplication::translate("ApiTransfer", "The request timed out.");
}

// Does nothing when a reply exists already or when abort() came first.
void ApiTransfer::start()
{
    if (m_reply || m_done)
        return;
    send(m_original, m_verb, m_body);
}

void ApiTransfer::abort()
{
    m_done = true;
    dropReply();
}

qint64 ApiTransfer::bytesAvailable() const
{
    return m_reply ? m_reply->bytesAvailable() : 0;
}

QByteArray ApiTransfer::read(qint64 maxSize)
{
    return m_reply ? m_reply->read(maxSize) : QByteArray();
}

QByteArray ApiTransfer::readAll()
{
    return m_reply ? m_reply->readAll() : QByteArray();
}

void ApiTransfer::send(const QNetworkRequest &request, const QByteArray &verb, const QByteArray &body)
{
    QNetworkRequest outgoing = request;
    // Qt must not follow redirects by itself, because followRedirect() has to check each target
    // before the request's headers go there.
    outgoing.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    outgoing.setTransferTimeout(int(m_idleTimeout.count()));
    QNetworkAccessManager *manager = SharedNetwork::manager();
    // Without a body, these three verbs are sent with no upload at all; another verb, such as
    // POST, passes its empty body along.
    m_reply = body.isEmpty() && (verb == "GET" || verb == "HEAD" || verb == "DELETE")
                  ? manager->sendCustomRequest(outgoing, verb)
                  : manager->sendCustomRequest(outgoing, verb, body);
    // HTTP/1 says so when the request is written; the upload's end says it for every protocol.
    connect(m_reply, &QNetworkReply::requestSent, this, &ApiTransfer::markSent);
    connect(m_reply, &QNetworkReply::uploadProgress, this, [this](qint64 sent, qint64 total) {
        // A total of 0 or -1 says nothing about completion, so 0 of 0 does not count as sent,
        // while 500 of 500 does.
        if (total > 0 && sent >= total)
            markSent();
    });
    connect(m_reply, &QNetworkReply::metaDataChanged, this, &ApiTransfer::onMetaData);
    connect(m_reply, &QNetworkReply::readyRead, this, &ApiTransfer::onReadyRead);
    connect(m_reply, &QNetworkReply::finished, this, &ApiTransfer::onFinished);
}

// Reached from several places, so m_started keeps the announcement to one. A redirect that is
// followed returns silently; one that is not goes on as an ordinary response with its 3xx status.
void ApiTransfer::onMetaData()
{
    if (m_started || !m_reply)
        return;
    const QVariant status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid())
        return; // not yet an HTTP response; finished() settles it
    m_status = status.toInt();
    if (isRedirectStatus(m_status) && followRedirect())
        return;
    markSent();
    m_started = true;
    Q_EMIT responseStarted();
}

void ApiTransfer::onReadyRead()
{
    if (announce())
        Q_EMIT readyRead();
}

void ApiTransfer::onFinished()
{
    if (!m_reply)
        return;
    QPointer<ApiTransfer> alive(this);
    if (!m_started) {
        onMetaData();
        if (!alive || !m_reply)
            return; // a redirect is being followed, or the consumer stopped
    }
    const QNetworkReply::NetworkError error = m_reply->error();
    const bool hasStatus = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid();
    // A 404 with its matching content error is a complete response. A 200 or a 404 whose
    // connection closes mid-body carries a different error and counts as broken.
    const bool broken = error != QNetworkReply::NoError
                        && !(hasStatus && m_status >= 400 && isStatusError(error));
    if (broken) {
        // Only the idle time-out cancels a reply that is still connected here.
        const bool timedOut = error == QNetworkReply::OperationCanceledError;
        const QString text = timedOut ? timeoutText() : m_reply->errorString();
        m_done = true;
        Q_EMIT failed(text, timedOut ? QNetworkReply::TimeoutError : error);
        return;
    }
    if (!announce())
        return;
    m_done = true;
    Q_EMIT finished();
}

// On true, the response has been announced and its reply is still there to read.
bool ApiTransfer::announce()
{
    if (m_started)
        return true;
    QPointer<ApiTransfer> alive(this);
    onMetaData();
    if (!alive || !m_reply)
        return false;
    if (!m_started) {
        // Not an HTTP response: it is announced all the same, with status 0.
        markSent();
        m_started = true;
        Q_EMIT responseStarted();
    }
    return alive && m_reply;
}

bool ApiTransfer::followRedirect()
{
    const QVariant target = m_reply->attribute(QNetworkRequest::RedirectionTargetAttribute);
    if (!target.isValid() || m_redirects >= kMaxRedirects)
        return false;
    // The target may be relative, so it is resolved against the current reply's address, but it is
    // compared with the address of the first request.
    const QUrl next = m_reply->url().resolved(target.toUrl());
    if (!APIOriginRedirects::allows(m_original.url(), next))
        return false;

    // 307 and 308 repeat the request as it was; the others turn it into a GET without a body.
    QByteArray verb = m_verb;
    QByteArray body = m_body;
    QNetworkRequest request = m_original;
    request.setUrl(next);
    if (m_status != 307 && m_status != 308 && verb != "GET" && verb != "HEAD") {
        verb = "GET";
        body.clear();
        request.setHeader(QNetworkRequest::ContentTypeHeader, QVariant());
    }
    ++m_redirects;
    // Cleared so that a next reply without an HTTP status reports 0 and not the redirect's status.
    m_status = 0;
    dropReply();
    send(request, verb, body);
    return true;
}

void ApiTransfer::markSent()
{
    if (m_sent)
        return;
    m_sent = true;
    Q_EMIT requestSent();
}

// abort() makes the reply emit finished() at once. Clearing m_reply and disconnecting first keeps
// that from reaching onFinished(), which would report it as a time-out. The deletion is deferred
// because this can run inside one of the reply's own signals.
void ApiTransfer::dropReply()
{
    if (!m_reply)
        return;
    QNetworkReply *reply = m_reply;
    m_reply = nullptr;
    reply->disconnect(this);
    reply->abort();
    reply->deleteLater();
}
