#pragma once

#include "companion/FrameReader.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QUuid>

#include <functional>

class QSslSocket;

// One companion connection, already encrypted (the handshake is done before it
// is handed over), as a stream of frames in both directions. It reports its end
// ("ended") at most once: the peer closed, the socket failed, a length over the
// limit arrived, or the peer stopped reading while sends piled up. Nothing is
// reported once its owner has cancelled it. Main thread only.
class FramedConnection final : public QObject
{
    Q_OBJECT

public:
    // The unsent bytes (plain and encrypted) a connection may hold before it is
    // ended as a peer that stopped reading.
    static constexpr qint64 defaultUnsentLimit = qint64(64) << 20;

    // Takes the socket over; it must be encrypted and connected (or just closed).
    explicit FramedConnection(QSslSocket *socket, qint64 unsentLimit = defaultUnsentLimit,
                              QObject *parent = nullptr);
    ~FramedConnection() override;

    const QUuid &id() const { return m_id; }

    // Each frame's payload, in order.
    std::function<void(const QByteArray &payload)> onFrame;
    // Once, when the connection ended by itself; never after cancel().
    std::function<void()> onEnded;

    // Begins reading; call once the callbacks are set. Bytes that came with the
    // handshake are read from the event loop, never from inside this call.
    void start();

    // Sends one payload as one frame (header and payload in one write).
    void send(const QByteArray &payload);
    // Sends bytes that are already a whole frame: a broadcast frames once.
    void sendFrame(const QByteArray &frame);
    // Ends the connection silently: no more frames, no report, nothing sent.
    void cancel();

    bool isCancelled() const { return m_cancelled; }

    // The 4-byte header followed by the payload.
    static QByteArray frame(const QByteArray &payload);

private:
    void readAvailable();
    void handleDisconnected();
    void end(bool deferReport);
    void closeSocket();

    QUuid m_id = QUuid::createUuid();
    QPointer<QSslSocket> m_socket;
    FrameReader m_reader;
    qint64 m_unsentLimit;
    bool m_cancelled = false;
    bool m_ended = false;
    bool m_reading = false;
};
