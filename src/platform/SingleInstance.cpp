#include "platform/SingleInstance.h"

#include "platform/Log.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>
#include <QtEndian>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

// How long a connected launch may take to send its arguments.
constexpr int readTimeoutMs = 3000;
constexpr char acknowledgement = '\x01';

// True when the process at the other end of the socket belongs to this user.
bool peerIsThisUser(QLocalSocket *socket)
{
    ucred credentials{};
    socklen_t size = sizeof(credentials);
    if (::getsockopt(int(socket->socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0)
        return false;
    return credentials.uid == ::getuid();
}

// Held while one launch decides whether it runs. The kernel lets go of it when the
// holder ends, however it ends, so nothing is ever stale; and taking it writes
// nothing to disk. The file itself stays: removing it would let a third launch lock
// a new file while the second still holds the old one.
class LaunchLock
{
public:
    explicit LaunchLock(const QString &path)
        : m_fd(::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600))
    {
    }
    ~LaunchLock()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    LaunchLock(const LaunchLock &) = delete;
    LaunchLock &operator=(const LaunchLock &) = delete;

    bool tryLock(int timeoutMs)
    {
        if (m_fd < 0)
            return false;
        QElapsedTimer waited;
        waited.start();
        while (::flock(m_fd, LOCK_EX | LOCK_NB) != 0) {
            if ((errno != EWOULDBLOCK && errno != EINTR) || waited.elapsed() >= timeoutMs)
                return false;
            QThread::msleep(5);
        }
        return true;
    }

private:
    int m_fd;
};

} // namespace

SingleInstance::SingleInstance(const QString &name, QObject *parent)
    : QObject(parent)
    , m_name(name)
{
}

SingleInstance::~SingleInstance() = default;

QString SingleInstance::runtimeDirectory()
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QFileInfo(runtime).isDir())
        return runtime;
    // Without one, Qt's own runtime folder: made for this user only, its owner checked.
    return QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
}

QString SingleInstance::socketPath() const
{
    return QDir(runtimeDirectory()).filePath(m_name + QStringLiteral(".socket"));
}

QByteArray SingleInstance::encode(const QStringList &arguments)
{
    const QByteArray body = QJsonDocument(QJsonArray::fromStringList(arguments)).toJson(QJsonDocument::Compact);
    QByteArray frame(4, '\0');
    qToBigEndian(quint32(body.size()), frame.data());
    return frame + body;
}

std::optional<std::pair<QStringList, qsizetype>> SingleInstance::decode(const QByteArray &buffer)
{
    if (buffer.size() < 4)
        return std::nullopt;
    const quint32 length = qFromBigEndian<quint32>(buffer.constData());
    if (length > maxMessageBytes)
        return std::pair<QStringList, qsizetype>{{}, 0};
    if (buffer.size() < 4 + qsizetype(length))
        return std::nullopt;
    const QJsonDocument document = QJsonDocument::fromJson(buffer.mid(4, length));
    if (!document.isArray())
        return std::pair<QStringList, qsizetype>{{}, 0};
    QStringList arguments;
    for (const QJsonValue &value : document.array()) {
        if (!value.isString())
            return std::pair<QStringList, qsizetype>{{}, 0};
        arguments.append(value.toString());
    }
    return std::pair<QStringList, qsizetype>{arguments, 4 + qsizetype(length)};
}

SingleInstance::Role SingleInstance::claim(const QStringList &arguments, int timeoutMs)
{
    const QString path = socketPath();
    // Two launches at once: the lock lets one of them become the running one
    // before the other looks.
    LaunchLock lock(path + QStringLiteral(".lock"));
    if (!lock.tryLock(timeoutMs)) {
        appLogger().error(QStringLiteral("single instance: the launch lock is held elsewhere"));
        return handOver(arguments, timeoutMs) ? Role::Secondary : Role::Failed;
    }
    if (handOver(arguments, timeoutMs))
        return Role::Secondary;
    return listen() ? Role::Primary : Role::Failed;
}

bool SingleInstance::handOver(const QStringList &arguments, int timeoutMs)
{
    QLocalSocket socket;
    socket.connectToServer(socketPath());
    if (!socket.waitForConnected(timeoutMs))
        return false;
    socket.write(encode(arguments));
    if (!socket.waitForBytesWritten(timeoutMs))
        return false;
    // Wait until the running instance has taken the message.
    while (!socket.bytesAvailable()) {
        if (!socket.waitForReadyRead(timeoutMs))
            return false;
    }
    return socket.read(1) == QByteArray(1, acknowledgement);
}

bool SingleInstance::listen()
{
    const QString path = socketPath();
    // Nobody answered: a socket file left behind by a process that died.
    QLocalServer::removeServer(path);
    m_server = new QLocalServer(this);
    // Made the owner's own right after it appears: Qt's access option would take a
    // temporary folder to make it in. Until then the peer check keeps others out.
    QString problem;
    if (!m_server->listen(path))
        problem = m_server->errorString();
    else if (::chmod(QFile::encodeName(path).constData(), S_IRWXU) != 0)
        problem = QString::fromLocal8Bit(std::strerror(errno));
    if (!problem.isEmpty()) {
        appLogger().error(QStringLiteral("single instance: cannot listen: %1"), {Logger::pub(problem)});
        delete m_server;
        m_server = nullptr;
        return false;
    }
    connect(m_server, &QLocalServer::newConnection, this, &SingleInstance::acceptConnections);
    return true;
}

void SingleInstance::acceptConnections()
{
    while (QLocalSocket *socket = m_server->nextPendingConnection()) {
        if (!peerIsThisUser(socket)) {
            appLogger().error(QStringLiteral("single instance: refused a connection of another user"));
            socket->abort();
            socket->deleteLater();
            continue;
        }
        m_buffers.insert(socket, {});
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readFrom(socket); });
        connect(socket, &QLocalSocket::disconnected, this, [this, socket] {
            m_buffers.remove(socket);
            socket->deleteLater();
        });
        // A launch that connects and says nothing is dropped.
        QTimer::singleShot(readTimeoutMs, socket, [socket] { socket->disconnectFromServer(); });
        readFrom(socket);
    }
}

void SingleInstance::readFrom(QLocalSocket *socket)
{
    auto buffer = m_buffers.find(socket);
    if (buffer == m_buffers.end())
        return;
    buffer->append(socket->readAll());
    const std::optional<std::pair<QStringList, qsizetype>> frame = decode(*buffer);
    if (!frame)
        return;
    if (frame->second == 0) {
        appLogger().error(QStringLiteral("single instance: a launch sent an unreadable message"));
        m_buffers.erase(buffer);
        socket->abort();
        return;
    }
    m_buffers.erase(buffer);
    socket->write(QByteArray(1, acknowledgement));
    socket->flush();
    socket->disconnectFromServer();
    Q_EMIT received(frame->first);
}
