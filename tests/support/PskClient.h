#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QSslSocket>
#include <QString>

#include <memory>

// A companion as the link sees it: a TLS client with a pre-shared key, on the
// test's own thread. Everything about the handshake can be chosen (the code,
// the identity, the protocol, the suite) to be refused; once linked it sends
// and collects frames, or raw bytes.
class PskClient : public QObject
{
    Q_OBJECT

public:
    struct Settings
    {
        QString code; // normalised
        QByteArray identity = "brindlark";
        QSsl::SslProtocol protocol = QSsl::TlsV1_2;
        QString cipher = QStringLiteral("PSK-AES128-GCM-SHA256"); // empty: Qt's defaults
    };

    explicit PskClient(Settings settings, QObject *parent = nullptr);
    explicit PskClient(const QString &code, QObject *parent = nullptr);

    // Starts the handshake with 127.0.0.1 (or `host`).
    void connectTo(quint16 port, const QString &host = QStringLiteral("127.0.0.1"));

    bool isEncrypted() const { return m_socket->isEncrypted(); }
    bool isClosed() const;
    bool failed() const { return m_failed; }
    QSslSocket &socket() { return *m_socket; }

    void sendFrame(const QByteArray &payload);
    // A frame holding this message's JSON.
    void sendJson(const QByteArray &json) { sendFrame(json); }
    void sendHello(const QString &name);
    void sendPing();
    void sendRaw(const QByteArray &bytes);
    void close() { m_socket->disconnectFromHost(); }
    void abort() { m_socket->abort(); }

    // Frames received so far (payloads), in order.
    const QList<QByteArray> &frames() const { return m_frames; }
    // The received frames whose message key is `caseName`.
    int count(const QString &caseName) const;
    QStringList caseNames() const;
    void clearFrames() { m_frames.clear(); }

    static QByteArray frame(const QByteArray &payload);
    // The pre-shared key of a code given in its normalised form.
    static QByteArray keyFor(const QString &code);

Q_SIGNALS:
    void frameReceived();

private:
    void readFrames();

    std::unique_ptr<QSslSocket> m_socket;
    QByteArray m_buffer;
    QList<QByteArray> m_frames;
    bool m_failed = false;
};
