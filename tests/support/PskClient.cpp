/*
 * Drives one TLS socket whose pre-shared key is derived from a code, and exchanges length-prefixed
 * frames over it. The constructor settles protocol, suite and key before any connection starts;
 * after that the event loop has to run for the handshake and for incoming data. Received bytes
 * collect in a buffer, complete frames move from there to a list, and the name queries parse that
 * list anew on each call.
 */
#include "PskClient.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QMessageAuthenticationCode>
#include <QSslCipher>
#include <QSslConfiguration>
#include <QSslPreSharedKeyAuthenticator>
#include <QtEndian>

PskClient::PskClient(const QString &code, QObject *parent)
    : PskClient(Settings{code}, parent)
{
}

PskClient::PskClient(Settings settings, QObject *parent)
    : QObject(parent)
    , m_socket(std::make_unique<QSslSocket>())
{
    QSslConfiguration config = QSslConfiguration::defaultConfiguration();
    config.setProtocol(settings.protocol);
    if (!settings.cipher.isEmpty())
        config.setCiphers({QSslCipher(settings.cipher)});
    // A pre-shared-key suite authenticates by the key and presents no certificate to verify.
    config.setPeerVerifyMode(QSslSocket::VerifyNone);
    m_socket->setSslConfiguration(config);
    const QByteArray key = keyFor(settings.code);
    const QByteArray identity = settings.identity;
    // Qt asks for the key during the handshake, after the constructor has returned, so the lambda
    // holds its own copies.
    connect(m_socket.get(), &QSslSocket::preSharedKeyAuthenticationRequired, this,
            [key, identity](QSslPreSharedKeyAuthenticator *authenticator) {
                authenticator->setIdentity(identity);
                authenticator->setPreSharedKey(key);
            });
    // The flag stays set once raised, and a close by the peer raises it too, as Qt reports that as
    // an error.
    connect(m_socket.get(), &QAbstractSocket::errorOccurred, this, [this] { m_failed = true; });
    connect(m_socket.get(), &QIODevice::readyRead, this, &PskClient::readFrames);
}

QByteArray PskClient::keyFor(const QString &code)
{
    // Derived here on its own, as a companion app would, from the published recipe.
    return QMessageAuthenticationCode::hash("brindlark-link-v1", code.toUtf8(), QCryptographicHash::Sha256);
}

void PskClient::connectTo(quint16 port, const QString &host)
{
    m_socket->connectToHostEncrypted(host, port);
}

bool PskClient::isClosed() const
{
    return m_socket->state() == QAbstractSocket::UnconnectedState;
}

QByteArray PskClient::frame(const QByteArray &payload)
{
    QByteArray out(4, '\0');
    // The prefix counts the payload alone: 5 bytes of payload go out as 00 00 00 05 and then the
    // payload, 9 bytes in all.
    qToBigEndian(quint32(payload.size()), out.data());
    return out + payload;
}

void PskClient::sendFrame(const QByteArray &payload)
{
    m_socket->write(frame(payload));
}

void PskClient::sendHello(const QString &name)
{
    const QJsonObject hello{{QStringLiteral("hello"),
                             QJsonObject{{QStringLiteral("_0"),
                                          QJsonObject{{QStringLiteral("name"), name}, {QStringLiteral("version"), 1}}}}}};
    sendFrame(QJsonDocument(hello).toJson(QJsonDocument::Compact));
}

void PskClient::sendPing()
{
    sendFrame(QByteArrayLiteral("{\"ping\":{}}"));
}

void PskClient::sendRaw(const QByteArray &bytes)
{
    m_socket->write(bytes);
}

void PskClient::readFrames()
{
    m_buffer += m_socket->readAll();
    bool got = false;
    while (m_buffer.size() >= 4) {
        const quint32 length = qFromBigEndian<quint32>(m_buffer.constData());
        // An incomplete frame stays buffered for the next read: with length 5 and 7 bytes present,
        // 2 are still to come.
        if (m_buffer.size() < qsizetype(4 + length))
            break;
        m_frames.append(m_buffer.mid(4, length));
        m_buffer.remove(0, 4 + length);
        got = true;
    }
    // One signal covers all frames completed by this read, so listeners should look at the list
    // rather than count signals.
    if (got)
        Q_EMIT frameReceived();
}

int PskClient::count(const QString &caseName) const
{
    return int(caseNames().count(caseName));
}

QStringList PskClient::caseNames() const
{
    QStringList names;
    for (const QByteArray &payload : m_frames) {
        const QJsonObject object = QJsonDocument::fromJson(payload).object();
        // A payload that is not an object with exactly one key gets an empty name, which keeps the
        // names in step with the frames.
        names << (object.size() == 1 ? object.keys().constFirst() : QString());
    }
    return names;
}
