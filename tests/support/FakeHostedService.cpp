#include "FakeHostedService.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrlQuery>

namespace {

QByteArray errorBody(const QString &message)
{
    return QJsonDocument(QJsonObject{{QStringLiteral("error"), QJsonObject{{QStringLiteral("message"), message}}}})
        .toJson(QJsonDocument::Compact);
}

} // namespace

FakeHostedService::FakeHostedService(QObject *parent)
    : QObject(parent)
{
    m_server.setFallback([this](const FakeHttpServer::Request &request) { return handle(request); });
}

bool FakeHostedService::listen(quint16 port)
{
    return m_server.listen(QHostAddress(QHostAddress::LocalHost), port);
}

QString FakeHostedService::baseText() const
{
    return QStringLiteral("http://127.0.0.1:%1/").arg(m_server.port());
}

QString FakeHostedService::lastActivateLink() const
{
    return QStringLiteral("brindlark://activate?code=") + m_lastCode;
}

std::optional<QString> FakeHostedService::bearer(const FakeHttpServer::Request &request) const
{
    const QByteArray header = request.header("Authorization");
    if (!header.startsWith("Bearer "))
        return std::nullopt;
    return QString::fromUtf8(header.mid(7));
}

FakeHttpServer::Response FakeHostedService::handle(const FakeHttpServer::Request &request)
{
    using Response = FakeHttpServer::Response;
    if (const auto failure = failures.constFind(request.path); failure != failures.cend())
        return *failure;
    const std::optional<QString> token = bearer(request);
    const bool authorized = token && m_tokens.contains(*token);
    auto expect = [&](const char *method, bool withToken) {
        if (request.method != method)
            m_problems << QStringLiteral("%1 %2: expected %3").arg(QString::fromLatin1(request.method), request.path,
                                                                   QString::fromLatin1(method));
        if (withToken != request.hasHeader("Authorization"))
            m_problems << QStringLiteral("%1: Authorization %2").arg(request.path,
                                                                    withToken ? QStringLiteral("missing")
                                                                              : QStringLiteral("sent"));
        if (request.method == "POST" && request.header("Content-Type") != "application/json")
            m_problems << QStringLiteral("%1: Content-Type %2").arg(request.path,
                                                                    QString::fromLatin1(request.header("Content-Type")));
    };

    if (request.path == QLatin1String("/api/v1/signin/providers")) {
        expect("GET", false);
        return Response::json(QJsonDocument(QJsonObject{{QStringLiteral("providers"),
                                                         QJsonArray::fromStringList(providers)}})
                                  .toJson(QJsonDocument::Compact));
    }
    if (request.path == QLatin1String("/signin")) {
        // The browser's visit: a sign-in page that signs in at once.
        const QString challenge = QUrlQuery(QString::fromLatin1(request.query)).queryItemValue(
            QStringLiteral("app_challenge"), QUrl::FullyDecoded);
        if (challenge.size() != 43)
            m_problems << QStringLiteral("signin: challenge of %1 characters").arg(challenge.size());
        if (request.hasHeader("Authorization"))
            m_problems << QStringLiteral("signin: Authorization sent");
        m_lastChallenge = challenge;
        m_lastCode = QStringLiteral("code-%1").arg(m_challenges.size() + 1);
        m_challenges.insert(m_lastCode, challenge);
        return Response::redirect(302, QUrl(lastActivateLink()));
    }
    if (request.path == QLatin1String("/api/v1/activate")) {
        expect("POST", false);
        const QJsonObject body = QJsonDocument::fromJson(request.body).object();
        const QString code = body.value(QLatin1String("code")).toString();
        const QString verifier = body.value(QLatin1String("app_verifier")).toString();
        if (body.value(QLatin1String("app_callback")).toString() != QLatin1String("1"))
            m_problems << QStringLiteral("activate: app_callback is not \"1\"");
        if (body.value(QLatin1String("device")).toString().isEmpty())
            m_problems << QStringLiteral("activate: no device");
        const auto challenge = m_challenges.constFind(code);
        const QString digest = QString::fromLatin1(
            QCryptographicHash::hash(verifier.toUtf8(), QCryptographicHash::Sha256)
                .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
        if (challenge == m_challenges.cend())
            return Response::json(errorBody(QStringLiteral("This sign-in code is not valid.")), 400);
        if (*challenge != digest)
            return Response::json(errorBody(QStringLiteral("This sign-in did not start on this computer.")), 400);
        m_challenges.remove(code);
        m_lastToken = QStringLiteral("token-%1").arg(++m_issued);
        m_tokens.insert(m_lastToken);
        return Response::json(QJsonDocument(QJsonObject{{QStringLiteral("token"), m_lastToken}})
                                  .toJson(QJsonDocument::Compact));
    }
    if (request.path == QLatin1String("/api/v1/account")) {
        expect("GET", true);
        if (!authorized)
            return Response::json(errorBody(QStringLiteral("Signed out.")), 401);
        return Response::json(QJsonDocument(QJsonObject{{QStringLiteral("email"), email},
                                                        {QStringLiteral("plan"), QStringLiteral("free")}})
                                  .toJson(QJsonDocument::Compact));
    }
    if (request.path == QLatin1String("/api/v1/signout")) {
        expect("POST", true);
        if (request.body != "{}")
            m_problems << QStringLiteral("signout: body %1").arg(QString::fromUtf8(request.body));
        if (token)
            m_tokens.remove(*token);
        return Response::json("{\"ok\":true}");
    }
    if (request.path == QLatin1String("/api/v1/answers")) {
        expect("POST", true);
        if (!authorized)
            return Response::json(QByteArray(), 401);
        return Response::stream({answerStream});
    }
    if (request.path == QLatin1String("/api/v1/config")) {
        expect("GET", false);
        if (configBody.isEmpty())
            return Response::json(QByteArray(), 404);
        return Response::json(configBody);
    }
    if (request.path == QLatin1String("/api/v1/metrics/first-launch")) {
        // The first-launch report: an empty POST that carries nothing of the user.
        if (request.method != "POST" || !request.body.isEmpty() || request.hasHeader("Authorization"))
            m_problems << QStringLiteral("first-launch report carries something");
        return Response::json(QByteArray(), 204);
    }
    m_problems << QStringLiteral("unknown path %1").arg(request.path);
    return Response::json(QByteArray(), 404);
}
