#include "companion/LinkListener.h"

#include "platform/Log.h"

#include <QSslSocket>
#include <QThread>
#include <QTimer>

#include <sys/socket.h>
#include <unistd.h>

namespace {

// How long an address's line about closed connections stands for all of them.
constexpr qint64 turnedAwayLogIntervalMs = 60 * 1000;
// Addresses remembered for that at once: beyond them a minute's lines are left out.
constexpr qsizetype turnedAwayLogAddresses = 256;

const Logger &linkLog()
{
    static const Logger logger(QStringLiteral("link"));
    return logger;
}

// One host, however it is written: an IPv4 host reaching a dual-stack listener
// counts as itself.
QHostAddress sameHost(QHostAddress address)
{
    bool isIPv4 = false;
    const quint32 ipv4 = address.toIPv4Address(&isIPv4);
    if (isIPv4)
        return QHostAddress(ipv4);
    address.setScopeId(QString());
    return address;
}

// The host at the other end of a connection not yet made a socket. Null when it cannot be told.
QHostAddress sourceOf(qintptr descriptor)
{
    sockaddr_storage peer{};
    socklen_t length = sizeof peer;
    if (::getpeername(int(descriptor), reinterpret_cast<sockaddr *>(&peer), &length) != 0)
        return {};
    return sameHost(QHostAddress(reinterpret_cast<const sockaddr *>(&peer)));
}

} // namespace

LinkListener::LinkListener(QObject *parent)
    : QSslServer(parent)
{
    m_clock.start();
    connect(this, &QTcpServer::acceptError, this, [this](QAbstractSocket::SocketError) {
        Q_ASSERT(QThread::currentThread() == thread());
        // Qt has paused accepting; the port stays ours, so take it up again shortly.
        linkLog().error(QStringLiteral("link could not accept a connection: %1"), {Logger::pub(errorString())});
        QTimer::singleShot(1000, this, [this] {
            if (isListening())
                resumeAccepting();
        });
    });
}

void LinkListener::incomingConnection(qintptr handle)
{
    // Checked before the connection takes one of the places, so that those a
    // single address holds never keep another one out.
    const QHostAddress source = sourceOf(handle);
    if (!source.isNull() && handshakesFrom(source) >= m_maxPerAddress) {
        ::close(int(handle));
        noteTurnedAway(source);
        return;
    }
    QSslServer::incomingConnection(handle);
    // The socket just made is our newest child; it is still in its handshake.
    const QObjectList &kids = children();
    for (auto it = kids.crbegin(); it != kids.crend(); ++it) {
        auto *socket = qobject_cast<QSslSocket *>(*it);
        if (!socket)
            continue;
        if (socket->socketDescriptor() == handle) {
            connect(socket, &QObject::destroyed, this, [this] {
                if (isListening())
                    resumeAccepting();
            }, Qt::QueuedConnection);
        }
        break;
    }
}

int LinkListener::handshakesFrom(const QHostAddress &address) const
{
    // The sockets still here are in their handshake: a finished one is handed
    // on at once, and one that failed, timed out or was closed is no longer connected.
    int count = 0;
    const QList<QSslSocket *> sockets = findChildren<QSslSocket *>(Qt::FindDirectChildrenOnly);
    for (const QSslSocket *socket : sockets) {
        if (!socket->isEncrypted() && socket->state() == QAbstractSocket::ConnectedState
            && sameHost(socket->peerAddress()) == address)
            ++count;
    }
    return count;
}

void LinkListener::noteTurnedAway(const QHostAddress &address)
{
    const qint64 now = m_clock.elapsed();
    const auto last = m_turnedAwayLogged.constFind(address);
    if (last != m_turnedAwayLogged.cend() && now - *last < turnedAwayLogIntervalMs)
        return;
    m_turnedAwayLogged.removeIf([now](const QHash<QHostAddress, qint64>::iterator &it) {
        return now - it.value() >= turnedAwayLogIntervalMs;
    });
    if (m_turnedAwayLogged.size() >= turnedAwayLogAddresses)
        return;
    m_turnedAwayLogged.insert(address, now);
    linkLog().info(QStringLiteral("link closed connections from %1: %2 handshakes from there already under way"),
                   {Logger::pub(address.toString()), Logger::pub(m_maxPerAddress)});
}

void LinkListener::abortHandshakes()
{
    const QList<QSslSocket *> sockets = findChildren<QSslSocket *>(Qt::FindDirectChildrenOnly);
    for (QSslSocket *socket : sockets) {
        // Qt's own bookkeeping of the socket stays connected: it forgets the
        // socket (and its handshake timer) when the socket is destroyed.
        socket->abort();
        socket->deleteLater();
    }
}
