#include "companion/LinkServer.h"

#include "companion/FrameLimit.h"
#include "companion/FramedConnection.h"
#include "companion/LinkListener.h"
#include "companion/PairingInvite.h"
#include "platform/Log.h"
#include "platform/ServiceAdvertiser.h"

#include <QSocketNotifier>
#include <QSslSocket>
#include <QTcpServer>
#include <QThread>
#include <QTimer>

#include <array>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

const Logger &linkLog()
{
    static const Logger logger(QStringLiteral("link"));
    return logger;
}

void assertMainThread(const QObject *object)
{
    Q_ASSERT_X(QThread::currentThread() == object->thread(), "LinkServer", "runs on the main thread only");
    Q_UNUSED(object);
}

// A new descriptor for the same listening socket, or -1 with errno set.
int duplicate(qintptr descriptor)
{
    return ::fcntl(int(descriptor), F_DUPFD_CLOEXEC, 0);
}

// Loading the TLS library opens several files, and a load that fails for want of a
// descriptor is never tried again until the program restarts: it is begun only
// with a few descriptors to spare. Returns 0, or the errno of the shortage.
int descriptorsToSpare(qintptr descriptor)
{
    std::array<int, 8> held{};
    held.fill(-1);
    int shortage = 0;
    for (int &slot : held) {
        slot = duplicate(descriptor);
        if (slot < 0) {
            shortage = errno;
            break;
        }
    }
    for (const int slot : held)
        if (slot >= 0)
            ::close(slot);
    return shortage;
}

QSocketNotifier *knockOf(QTcpServer *door)
{
    return door->findChild<QSocketNotifier *>(QString(), Qt::FindDirectChildrenOnly);
}

// The waiting connection would wake the door again at once: it looks again in a second.
void knockAgainLater(QTcpServer *door)
{
    QSocketNotifier *knock = knockOf(door);
    knock->setEnabled(false);
    QTimer::singleShot(1000, knock, [knock] { knock->setEnabled(true); });
}

// Closes the door's port; it may be asked from the door's own notifier, so it goes later.
void retire(QTcpServer *door)
{
    knockOf(door)->setEnabled(false);
    door->close();
    door->deleteLater();
}

} // namespace

LinkServer::LinkServer(ServiceAdvertiser *advertiser, QObject *parent)
    : LinkServer(advertiser, Options(), parent)
{
}

LinkServer::LinkServer(ServiceAdvertiser *advertiser, Options options, QObject *parent)
    : QObject(parent)
    , m_advertiser(advertiser)
    , m_options(options)
{
}

LinkServer::~LinkServer()
{
    delete m_door;
    if (m_listener) {
        m_listener->disconnect(this);
        m_listener->abortHandshakes();
        delete m_listener;
    }
    for (FramedConnection *connection : std::as_const(m_connections)) {
        connection->cancel();
        delete connection;
    }
}

void LinkServer::start(std::optional<quint16> port)
{
    assertMainThread(this);
    if (m_door || m_listener)
        stop();
    if (port && listen(*port))
        return;
    if (listen(0))
        return;
}

bool LinkServer::listen(quint16 port)
{
    auto *door = new QTcpServer(this);
    if (!door->listen(m_options.address, port)) {
        const QString reason = door->errorString();
        delete door;
        if (port == 0)
            setProblem(tr("Could not open the link: %1").arg(reason));
        return false;
    }
    // Connections stay in the kernel's backlog until the TLS listener takes the port.
    door->pauseAccepting();
    auto *knock = new QSocketNotifier(door->socketDescriptor(), QSocketNotifier::Read, door);
    connect(knock, &QSocketNotifier::activated, this, &LinkServer::openListener);
    m_door = door;
    becameReady();
    return true;
}

void LinkServer::openListener()
{
    assertMainThread(this);
    QTcpServer *door = m_door;
    if (!door)
        return;
    const int shortage = descriptorsToSpare(door->socketDescriptor());
    const int descriptor = shortage ? -1 : duplicate(door->socketDescriptor());
    if (descriptor < 0) {
        const int error = shortage ? shortage : errno;
        linkLog().error(QStringLiteral("link could not accept a connection: %1"),
                        {Logger::pub(QString::fromLocal8Bit(std::strerror(error)))});
        knockAgainLater(door);
        return;
    }

    // A new listener each time: its key callback holds this code's key only.
    auto *listener = new LinkListener(this);
    PairingInvite::linkParameters(m_code).applyTo(*listener);
    listener->setMaxPendingConnections(m_options.maxHandshakes);
    listener->setMaxHandshakesPerAddress(m_options.maxHandshakesPerAddress);
    listener->setHandshakeTimeout(int(m_options.handshakeTimeout.count()));
    if (!listener->setSocketDescriptor(descriptor)) {
        linkLog().error(QStringLiteral("link could not take over its port: %1"), {Logger::pub(listener->errorString())});
        delete listener;
        ::close(descriptor);
        knockAgainLater(door);
        return;
    }
    // The listener holds its own descriptor of the port; the door's goes.
    m_door = nullptr;
    retire(door);
    m_listener = listener;
    connect(listener, &QTcpServer::pendingConnectionAvailable, this, &LinkServer::accept);
}

void LinkServer::becameReady()
{
    const quint16 port = m_door->serverPort();
    setPort(port);
    setProblem(std::nullopt);
    linkLog().info(QStringLiteral("link is listening on port %1"), {Logger::pub(qint64(port))});
    if (m_advertiser)
        m_advertiser->advertise(m_serviceName, serviceType, port);
}

void LinkServer::accept()
{
    assertMainThread(this);
    while (m_listener && m_listener->hasPendingConnections()) {
        QTcpSocket *next = m_listener->nextPendingConnection();
        auto *socket = qobject_cast<QSslSocket *>(next);
        if (!socket) {
            delete next;
            continue;
        }
        auto *connection = new FramedConnection(socket, m_options.maxUnsentBytes, this);
        const QUuid id = connection->id();
        m_connections.insert(id, connection);
        QPointer<LinkServer> self(this);
        connection->onFrame = [self, id](const QByteArray &payload) {
            if (self)
                self->receive(id, payload);
        };
        connection->onEnded = [self, id] {
            if (self)
                self->drop(id);
        };
        connection->start();
    }
}

void LinkServer::receive(const QUuid &id, const QByteArray &payload)
{
    assertMainThread(this);
    // What does not read as a message is ignored; the connection stays.
    const std::optional<PhoneMessage> message = PhoneMessage::decode(payload);
    if (!message)
        return;
    if (const auto *hello = message->as<PhoneMessage::Hello>()) {
        auto peer = std::find_if(m_peers.begin(), m_peers.end(), [&](const Peer &p) { return p.id == id; });
        if (peer != m_peers.end())
            peer->name = hello->hello.name;
        else
            m_peers.append(Peer{id, hello->hello.name});
        Q_EMIT peersChanged();
        if (onHello)
            onHello(id);
        return;
    }
    if (onMessage)
        onMessage(id, *message);
}

void LinkServer::drop(const QUuid &id)
{
    assertMainThread(this);
    if (FramedConnection *connection = m_connections.take(id)) {
        connection->cancel();
        connection->deleteLater();
    }
    const auto peer = std::find_if(m_peers.cbegin(), m_peers.cend(), [&](const Peer &p) { return p.id == id; });
    if (peer == m_peers.cend())
        return;
    linkLog().info(QStringLiteral("companion unlinked: %1"), {Logger::priv(peer->name)});
    m_peers.removeIf([&](const Peer &p) { return p.id == id; });
    Q_EMIT peersChanged();
}

void LinkServer::stop()
{
    assertMainThread(this);
    const bool wasListening = m_door || m_listener;
    if (m_door) {
        // Nothing was accepted through it yet.
        retire(m_door);
        m_door = nullptr;
    }
    if (m_listener) {
        // A handshake begun under this listener's code must never become a connection.
        m_listener->disconnect(this);
        m_listener->abortHandshakes();
        m_listener->close();
        m_listener->deleteLater();
        m_listener = nullptr;
    }
    if (wasListening && m_advertiser)
        m_advertiser->withdraw();
    const QHash<QUuid, FramedConnection *> connections = std::exchange(m_connections, {});
    for (FramedConnection *connection : connections) {
        connection->cancel();
        connection->deleteLater();
    }
    if (!m_peers.isEmpty()) {
        m_peers.clear();
        Q_EMIT peersChanged();
    }
    setPort(0);
}

std::optional<QByteArray> LinkServer::frameFor(const MacMessage &message) const
{
    const QByteArray payload = message.encode();
    if (payload.isEmpty())
        return std::nullopt;
    // A companion drops a connection on a longer frame and would come back for
    // the same frame again: such a message is never put on the wire.
    if (payload.size() > FrameLimit::maximumPayload) {
        linkLog().error(QStringLiteral("link did not send a %1 message of %2 bytes: above the frame limit"),
                        {Logger::pub(message.caseName()), Logger::pub(qint64(payload.size()))});
        return std::nullopt;
    }
    return FramedConnection::frame(payload);
}

void LinkServer::broadcast(const MacMessage &message)
{
    assertMainThread(this);
    if (m_peers.isEmpty())
        return;
    const std::optional<QByteArray> frame = frameFor(message);
    if (!frame)
        return;
    // Over a copy: the list must not change under the loop.
    const QList<Peer> peers = m_peers;
    for (const Peer &peer : peers) {
        if (FramedConnection *connection = m_connections.value(peer.id))
            connection->sendFrame(*frame);
    }
}

void LinkServer::send(const MacMessage &message, const QUuid &connection)
{
    assertMainThread(this);
    FramedConnection *target = m_connections.value(connection);
    if (!target)
        return;
    if (const std::optional<QByteArray> frame = frameFor(message))
        target->sendFrame(*frame);
}

void LinkServer::setProblem(std::optional<QString> problem)
{
    if (m_problem == problem)
        return;
    m_problem = std::move(problem);
    Q_EMIT problemChanged();
}

void LinkServer::setPort(quint16 port)
{
    if (m_port == port)
        return;
    m_port = port;
    Q_EMIT portChanged();
}
