#include "companion/LinkListener.h"

#include "platform/Log.h"

#include <QSslSocket>
#include <QThread>
#include <QTimer>

namespace {

const Logger &linkLog()
{
    static const Logger logger(QStringLiteral("link"));
    return logger;
}

} // namespace

LinkListener::LinkListener(QObject *parent)
    : QSslServer(parent)
{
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
