#include "companion/LinkParameters.h"

#include "platform/Log.h"

#include <QMessageAuthenticationCode>
#include <QSslCipher>
#include <QSslPreSharedKeyAuthenticator>
#include <QSslServer>
#include <QSslSocket>

#include <cerrno>
#include <cstring>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

namespace {

QByteArray bytesOf(std::string_view text)
{
    return QByteArray(text.data(), static_cast<qsizetype>(text.size()));
}

bool setIntOption(qintptr descriptor, int level, int name, int value, const char *what)
{
    if (::setsockopt(static_cast<int>(descriptor), level, name, &value, sizeof value) == 0)
        return true;
    appLogger().error("companion link: could not set %1 on a connection: %2",
                      {Logger::pub(what), Logger::pub(QString::fromLocal8Bit(std::strerror(errno)))});
    return false;
}

} // namespace

LinkParameters::LinkParameters(const QString &normalizedCode)
    : m_preSharedKey(preSharedKeyFor(normalizedCode))
{
}

QByteArray LinkParameters::preSharedKeyFor(const QString &normalizedCode)
{
    return QMessageAuthenticationCode::hash(bytesOf(keyLabel), normalizedCode.toUtf8(),
                                            QCryptographicHash::Sha256);
}

QSslConfiguration LinkParameters::tlsConfiguration() const
{
    QSslConfiguration config = QSslConfiguration::defaultConfiguration();
    // Both are needed: without the protocol Qt negotiates TLS 1.3, without the
    // cipher list it prefers an ECDHE-PSK suite the companion does not offer.
    config.setProtocol(QSsl::TlsV1_2);
    config.setCiphers({QSslCipher(QString::fromLatin1(cipherName))});
    config.setPeerVerifyMode(QSslSocket::VerifyNone);
    config.setPreSharedKeyIdentityHint(QByteArray());
    return config;
}

void LinkParameters::answerKeyRequest(QSslPreSharedKeyAuthenticator *authenticator) const
{
    if (!authenticator)
        return;
    if (authenticator->identity() == bytesOf(identity))
        authenticator->setPreSharedKey(m_preSharedKey);
}

bool LinkParameters::applyTcpOptions(qintptr socketDescriptor) const
{
    if (socketDescriptor < 0)
        return false;
    bool ok = setIntOption(socketDescriptor, IPPROTO_TCP, TCP_NODELAY, m_tcp.noDelay ? 1 : 0, "TCP_NODELAY");
    ok = setIntOption(socketDescriptor, SOL_SOCKET, SO_KEEPALIVE, m_tcp.keepAlive ? 1 : 0, "SO_KEEPALIVE") && ok;
    if (m_tcp.keepAlive) {
        ok = setIntOption(socketDescriptor, IPPROTO_TCP, TCP_KEEPIDLE, m_tcp.keepAliveIdleSeconds, "TCP_KEEPIDLE") && ok;
        ok = setIntOption(socketDescriptor, IPPROTO_TCP, TCP_KEEPINTVL, m_tcp.keepAliveIntervalSeconds,
                          "TCP_KEEPINTVL")
            && ok;
        ok = setIntOption(socketDescriptor, IPPROTO_TCP, TCP_KEEPCNT, m_tcp.keepAliveCount, "TCP_KEEPCNT") && ok;
    }
    ok = setIntOption(socketDescriptor, IPPROTO_TCP, TCP_USER_TIMEOUT, m_tcp.userTimeoutMilliseconds, "TCP_USER_TIMEOUT")
        && ok;
    return ok;
}

void LinkParameters::applyTo(QSslServer &server) const
{
    server.setSslConfiguration(tlsConfiguration());
    const LinkParameters self = *this;
    QObject::connect(&server, &QSslServer::preSharedKeyAuthenticationRequired, &server,
                     [self](QSslSocket *, QSslPreSharedKeyAuthenticator *authenticator) {
                         self.answerKeyRequest(authenticator);
                     });
    QObject::connect(&server, &QSslServer::startedEncryptionHandshake, &server,
                     [self](QSslSocket *socket) {
                         if (socket)
                             self.applyTcpOptions(socket->socketDescriptor());
                     });
}
