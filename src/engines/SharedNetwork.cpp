/*
 * Creates one QNetworkAccessManager on demand for the whole program and can open a connection
 * ahead of the request that will use it. Requests and preconnects go through the same manager, so
 * a connection opened early sits in the pool the later request draws from. The manager belongs to
 * the application object and may only be reached from that object's thread.
 */
#include "engines/SharedNetwork.h"

#include <QCoreApplication>
#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkCookie>
#include <QNetworkCookieJar>
#include <QPointer>
#include <QSslConfiguration>
#include <QThread>

namespace {

// Every API request carries its own credentials; nothing a server sets is kept or sent back.
class NoCookies final : public QNetworkCookieJar
{
public:
    using QNetworkCookieJar::QNetworkCookieJar;

    QList<QNetworkCookie> cookiesForUrl(const QUrl &) const override { return {}; }
    bool setCookiesFromUrl(const QList<QNetworkCookie> &, const QUrl &) override { return false; }
};

} // namespace

QNetworkAccessManager *SharedNetwork::manager()
{
    // The application deletes the manager as its child; the QPointer then reads as null instead of
    // dangling, and a later call under a new application object makes a fresh one.
    static QPointer<QNetworkAccessManager> shared;
    Q_ASSERT(QCoreApplication::instance());
    Q_ASSERT(QThread::currentThread() == QCoreApplication::instance()->thread());
    if (!shared) {
        shared = new QNetworkAccessManager(QCoreApplication::instance());
        // The manager takes ownership of the jar.
        shared->setCookieJar(new NoCookies(shared));
        shared->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
    }
    return shared;
}

void SharedNetwork::preconnect(const QUrl &base)
{
    const QString host = base.host();
    if (!base.isValid() || host.isEmpty())
        return;
    const QString scheme = base.scheme().toLower();
    if (scheme == QLatin1String("https")) {
        // The protocols a request offers, or the connection would not be the one it reuses.
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        tls.setAllowedNextProtocols({QSslConfiguration::ALPNProtocolHTTP2, QSslConfiguration::NextProtocolHttp1_1});
        manager()->connectToHostEncrypted(host, quint16(base.port(443)), tls);
        return;
    }
    const QHostAddress address(host);
    const bool loopback = host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0
                          || (!address.isNull() && address.isLoopback());
    if (scheme == QLatin1String("http") && loopback)
        manager()->connectToHost(host, quint16(base.port(80)));
}
