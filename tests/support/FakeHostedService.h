#pragma once

#include "FakeHttpServer.h"

#include <QByteArray>
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

// Brindlark's hosted service as the program sees it, on a loopback FakeHttpServer:
// the sign-in providers, the "signin" page (keeps the challenge, sends the browser
// to brindlark://activate?code=…), the code exchange (checks the code, the callback
// flag, the device and the SHA-256 of the verifier), the account, sign-out, hosted
// answers (a recorded event stream), the remote configuration and revocation. A
// path may be made to fail with any response. Everything the program does wrong by
// the protocol is listed in problems().
class FakeHostedService : public QObject
{
    Q_OBJECT

public:
    explicit FakeHostedService(QObject *parent = nullptr);

    bool listen(quint16 port = 0);
    // "http://127.0.0.1:<port>/"
    QString baseText() const;
    FakeHttpServer &server() { return m_server; }

    // What the service offers and answers.
    QStringList providers{QStringLiteral("apple"), QStringLiteral("google")};
    QString email = QStringLiteral("reader@example.org");
    QByteArray answerStream;        // the body of a 200 from "api/v1/answers"
    QByteArray configBody;          // the body of "api/v1/config"; empty: 404
    // Each path (e.g. "/api/v1/account") given here answers with this instead.
    QHash<QString, FakeHttpServer::Response> failures;

    // The tokens the service accepts; issued by each successful exchange.
    const QSet<QString> &validTokens() const { return m_tokens; }
    QString lastIssuedToken() const { return m_lastToken; }
    // Accepts a token as if issued earlier.
    void issueToken(const QString &token) { m_tokens.insert(token); }
    void revoke(const QString &token) { m_tokens.remove(token); }
    void revokeAll() { m_tokens.clear(); }
    // The challenge of the last sign-in page, and codes made for it.
    QString lastChallenge() const { return m_lastChallenge; }
    QString lastCode() const { return m_lastCode; }
    // The link the sign-in page sends the browser to.
    QString lastActivateLink() const;

    QStringList problems() const { return m_problems; }
    QList<FakeHttpServer::Request> requests(const QString &path) const { return m_server.requests(path); }

private:
    FakeHttpServer::Response handle(const FakeHttpServer::Request &request);
    std::optional<QString> bearer(const FakeHttpServer::Request &request) const;

    FakeHttpServer m_server;
    QSet<QString> m_tokens;
    QHash<QString, QString> m_challenges; // code → challenge
    QString m_lastChallenge;
    QString m_lastCode;
    QString m_lastToken;
    int m_issued = 0;
    QStringList m_problems;
};
