/*
 * Runs one request from start to a single callback and judges what came back. get and postJSON
 * create the object and call start, which wires the transfer's signals to readAvailable and
 * complete; m_over marks the end, so later signals cannot report twice. The collected ServiceReply
 * then tells the caller, through object and failureMessage, whether the reply is usable.
 */
#include "service/ServiceRequest.h"

#include "engines/ApiTransfer.h"

#include <QJsonDocument>
#include <QNetworkRequest>
#include <QTimer>

std::optional<QJsonObject> ServiceReply::object() const
{
    // Only status 200 counts as success; a 204 or any other 2xx gives no object.
    if (transportFailed || tooLarge || status != 200)
        return std::nullopt;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    return document.object();
}

std::optional<QString> ServiceReply::failureMessage(const ServiceErrors::OfflineProbe &offline) const
{
    // Checked first, because a transfer can break after a 200 status has arrived, and the status
    // would then mislead.
    if (transportFailed)
        return ServiceErrors::networkErrorMessage(error, errorText, offline);
    if (status != 200)
        return ServiceErrors::serviceErrorMessage(body, status);
    if (!object())
        return ServiceErrors::unreadableReplyMessage();
    return std::nullopt;
}

ServiceRequest::ServiceRequest(QObject *owner, Done done)
    : QObject(owner)
    , m_done(std::move(done))
{
}

bool ServiceRequest::isSendableToken(const QString &token)
{
    for (const QChar c : token)
        if (c.category() == QChar::Other_Control)
            return false;
    return true;
}

ServiceRequest *ServiceRequest::get(const QUrl &url, const std::optional<QString> &token,
                                    std::chrono::milliseconds idleTimeout, QObject *owner, Done done,
                                    bool ignoreCache)
{
    // The owner is the QObject parent. The returned pointer is valid only until the request
    // deletes itself around the callback, so a caller that keeps it must drop it then.
    auto *request = new ServiceRequest(owner, std::move(done));
    request->start(url, "GET", {}, token, idleTimeout, false, ignoreCache);
    return request;
}

ServiceRequest *ServiceRequest::postJSON(const QUrl &url, const QJsonObject &body, const std::optional<QString> &token,
                                         std::chrono::milliseconds idleTimeout, QObject *owner, Done done)
{
    auto *request = new ServiceRequest(owner, std::move(done));
    request->start(url, "POST", QJsonDocument(body).toJson(QJsonDocument::Compact), token, idleTimeout, true, false);
    return request;
}

void ServiceRequest::start(const QUrl &url, const QByteArray &verb, const QByteArray &body,
                           const std::optional<QString> &token, std::chrono::milliseconds idleTimeout, bool json,
                           bool ignoreCache)
{
    if (token && !isSendableToken(*token)) {
        // Nothing is sent; the reply reads like one that could not be used.
        m_reply.status = 200;
        // With status 200, this flag makes object() empty and failureMessage() give the
        // unreadable-reply sentence. No transfer exists on this path, which is why m_transfer is
        // tested before use elsewhere.
        m_reply.tooLarge = true;
        QTimer::singleShot(0, this, &ServiceRequest::complete);
        return;
    }
    QNetworkRequest request(url);
    if (json)
        request.setRawHeader("Content-Type", "application/json");
    if (token)
        request.setRawHeader("Authorization", "Bearer " + token->toUtf8());
    if (ignoreCache)
        request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    m_transfer = new ApiTransfer(request, verb, body, idleTimeout, this);
    // The status must be stored before any body is read, since readAvailable chooses its cap by
    // it.
    connect(m_transfer, &ApiTransfer::responseStarted, this, [this] { m_reply.status = m_transfer->status(); });
    connect(m_transfer, &ApiTransfer::readyRead, this, &ServiceRequest::readAvailable);
    connect(m_transfer, &ApiTransfer::finished, this, [this] {
        // Collects what is still buffered before completing. If that passes the cap, readAvailable
        // has completed already and the next call does nothing.
        readAvailable();
        complete();
    });
    connect(m_transfer, &ApiTransfer::failed, this, [this](const QString &text, QNetworkReply::NetworkError error) {
        m_reply.transportFailed = true;
        m_reply.error = error;
        m_reply.errorText = text;
        complete();
    });
    m_transfer->start();
}

void ServiceRequest::readAvailable()
{
    if (m_over || !m_transfer)
        return;
    const qsizetype cap = m_reply.status == 200 ? kMaxReplyBytes : kMaxErrorBytes;
    while (m_transfer->bytesAvailable() > 0) {
        // Asks for up to one byte beyond the cap, to tell a full body from one too long: a 200
        // with 1048576 bytes is kept, one with 1048577 is tooLarge.
        const qsizetype room = cap + 1 - m_reply.body.size();
        m_reply.body += m_transfer->read(std::max<qsizetype>(room, 1));
        if (m_reply.body.size() > cap) {
            // Enough: a 200 past the cap is unreadable; an error body is judged on what came.
            if (m_reply.status == 200) {
                m_reply.tooLarge = true;
                m_reply.body.clear();
            } else {
                m_reply.body.truncate(cap);
            }
            m_transfer->abort();
            complete();
            return;
        }
    }
}

void ServiceRequest::complete()
{
    if (m_over)
        return;
    m_over = true;
    // Always from the event loop, so a caller never sees its callback inside its own call.
    QTimer::singleShot(0, this, [this] {
        // Callback and reply are moved or copied to locals first, so the callback may destroy the
        // owner, and this object with it, while it runs. No member is touched afterwards.
        const Done done = std::move(m_done);
        const ServiceReply reply = m_reply;
        deleteLater();
        if (done)
            done(reply);
    });
}

void ServiceRequest::abort()
{
    // Setting m_over stops a later completion, and clearing m_done silences one already queued. A
    // second deleteLater from that queued step does no harm.
    m_over = true;
    m_done = nullptr;
    if (m_transfer)
        m_transfer->abort();
    deleteLater();
}
