#include "companion/FramedConnection.h"

#include <QSslSocket>
#include <QThread>
#include <QtEndian>

namespace {

// Read in pieces so that a frame handler that cancels stops the loop early and a
// peer sending fast cannot make one read swallow everything at once.
constexpr qint64 readChunk = 64 * 1024;

} // namespace

FramedConnection::FramedConnection(QSslSocket *socket, qint64 unsentLimit, QObject *parent)
    : QObject(parent)
    , m_socket(socket)
    , m_unsentLimit(unsentLimit)
{
    Q_ASSERT(socket);
    socket->setParent(this);
}

FramedConnection::~FramedConnection()
{
    onFrame = nullptr;
    onEnded = nullptr;
    if (m_socket) {
        m_socket->disconnect(this);
        m_socket->abort();
    }
}

void FramedConnection::start()
{
    Q_ASSERT(QThread::currentThread() == thread());
    if (!m_socket || m_cancelled)
        return;
    connect(m_socket, &QIODevice::readyRead, this, &FramedConnection::readAvailable);
    connect(m_socket, &QAbstractSocket::disconnected, this, &FramedConnection::handleDisconnected);
    connect(m_socket, &QAbstractSocket::errorOccurred, this, [this](QAbstractSocket::SocketError error) {
        Q_ASSERT(QThread::currentThread() == thread());
        // The peer's orderly close shows as disconnected, after its last bytes.
        if (error == QAbstractSocket::RemoteHostClosedError)
            return;
        readAvailable();
        end(false);
    });
    QMetaObject::invokeMethod(this, [this] {
        readAvailable();
        if (m_socket && m_socket->state() != QAbstractSocket::ConnectedState)
            handleDisconnected();
    }, Qt::QueuedConnection);
}

void FramedConnection::readAvailable()
{
    Q_ASSERT(QThread::currentThread() == thread());
    // A handler that ends up here again (a nested event loop) leaves the reading to the outer call.
    if (m_reading)
        return;
    m_reading = true;
    QByteArray chunk;
    while (m_socket && !m_cancelled && !m_ended) {
        // Frames already read go out first: a cancel from a handler stops the rest.
        while (m_reader.hasFrame() && !m_cancelled && !m_ended) {
            const QByteArray payload = m_reader.takeFrame();
            if (onFrame)
                onFrame(payload);
        }
        if (m_cancelled || m_ended || !m_socket)
            break;
        if (m_reader.overLimit()) {
            end(false);
            break;
        }
        if (m_socket->bytesAvailable() <= 0)
            break;
        chunk.resize(readChunk);
        const qint64 got = m_socket->read(chunk.data(), readChunk);
        if (got <= 0)
            break;
        m_reader.feed(QByteArrayView(chunk.constData(), got));
    }
    m_reading = false;
}

void FramedConnection::handleDisconnected()
{
    Q_ASSERT(QThread::currentThread() == thread());
    if (m_cancelled || m_ended)
        return;
    // Every frame that arrived before the close is delivered first; a body cut by
    // the close is not.
    readAvailable();
    end(false);
}

void FramedConnection::send(const QByteArray &payload)
{
    if (m_cancelled || m_ended)
        return;
    sendFrame(frame(payload));
}

void FramedConnection::sendFrame(const QByteArray &framed)
{
    Q_ASSERT(QThread::currentThread() == thread());
    if (m_cancelled || m_ended || !m_socket)
        return;
    const qint64 unsent = m_socket->bytesToWrite() + m_socket->encryptedBytesToWrite();
    if (unsent + framed.size() > m_unsentLimit) {
        // The peer stopped reading. Ending here would call the owner from inside
        // its own send (perhaps in the middle of a broadcast): report from the loop.
        end(true);
        return;
    }
    m_socket->write(framed);
}

void FramedConnection::cancel()
{
    if (m_cancelled)
        return;
    m_cancelled = true;
    onFrame = nullptr;
    onEnded = nullptr;
    closeSocket();
}

void FramedConnection::end(bool deferReport)
{
    if (m_cancelled || m_ended)
        return;
    m_ended = true;
    onFrame = nullptr;
    closeSocket();
    if (deferReport) {
        QMetaObject::invokeMethod(this, [this] {
            if (!m_cancelled && onEnded)
                std::exchange(onEnded, nullptr)();
        }, Qt::QueuedConnection);
        return;
    }
    if (onEnded)
        std::exchange(onEnded, nullptr)();
}

void FramedConnection::closeSocket()
{
    if (!m_socket)
        return;
    // Signals of a socket being closed by us are of no interest any more.
    m_socket->disconnect(this);
    m_socket->abort();
}

QByteArray FramedConnection::frame(const QByteArray &payload)
{
    QByteArray out;
    out.resize(4 + payload.size());
    qToBigEndian(quint32(payload.size()), out.data());
    std::copy(payload.cbegin(), payload.cend(), out.data() + 4);
    return out;
}
