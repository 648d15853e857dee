#pragma once

#include "platform/UrlOpener.h"

#include <QEventLoop>
#include <QList>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>

#include <functional>

// A browser for tests: records every page it is asked to open and, when `visit` is
// set, fetches it like a browser would without following its redirect, handing the
// address the page sends it to (the brindlark:// link) to `landed`.
class FakeUrlOpener final : public UrlOpener
{
public:
    bool opens = true;
    bool visit = false;
    QList<QUrl> opened;
    QList<QUrl> redirects;
    std::function<void(const QUrl &)> landed;

    bool open(const QUrl &url) override
    {
        opened << url;
        if (!opens)
            return false;
        if (visit)
            QTimer::singleShot(0, [this, url] { fetch(url); });
        return true;
    }

private:
    void fetch(const QUrl &url)
    {
        QNetworkRequest request(url);
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
        QNetworkReply *reply = m_network.get(request);
        QObject::connect(reply, &QNetworkReply::finished, reply, [this, reply] {
            reply->deleteLater();
            const QUrl target = reply->attribute(QNetworkRequest::RedirectionTargetAttribute).toUrl();
            if (target.isEmpty())
                return;
            redirects << target;
            if (landed)
                landed(target);
        });
    }

    QNetworkAccessManager m_network;
};
