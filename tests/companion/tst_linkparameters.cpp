/*
 * Checks the TLS and TCP settings that a pairing code is turned into, first as plain values and
 * then by real handshakes on loopback. A Listener puts the settings on a QSslServer, and a
 * QSslSocket or an openssl process connects to it with a code, identity and protocol taken from a
 * data table. A row that should link must also carry bytes from client to server; a row that
 * should not must fail on both sides and leave no pending connection. The listener and the Qt
 * clients share one thread, so waits have to keep the event loop running.
 */
#include "companion/PairingInvite.h"

#include <QProcess>
#include <QSignalSpy>
#include <QSslCipher>
#include <QSslKey>
#include <QSslPreSharedKeyAuthenticator>
#include <QSslServer>
#include <QSslSocket>
#include <QStandardPaths>
#include <QTest>

#include <memory>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

namespace {

// The code each listener is set up with. The wrong-code rows share its first nineteen characters
// and differ in the last, Y for X, so a key derived from only part of the code would show.
const QString pairedCode = QStringLiteral("ABCDEFGHJKMNPQRSTVWX");

// Copies exactly size() bytes and so does not rely on a terminating zero. The rows below that add
// or drop a single byte depend on this exact length.
QByteArray ourIdentity()
{
    return QByteArray(LinkParameters::identity.data(), static_cast<qsizetype>(LinkParameters::identity.size()));
}

// A link listener on a free loopback port, set up the way the link server does it.
class Listener
{
public:
    // Settings and error handler are in place before listen(), so no connection can meet a server
    // without them. The lambda keeps `this`; the QSslServer member prevents copying and moving, so
    // that pointer holds for the Listener's lifetime.
    explicit Listener(const QString &code)
    {
        // The parameters object is a temporary that is gone after this line, while handshakes come
        // later: whatever applyTo() leaves on the server must not point back into it.
        PairingInvite::linkParameters(code).applyTo(server);
        QObject::connect(&server, &QSslServer::errorOccurred, &server,
                         [this](QSslSocket *, QAbstractSocket::SocketError) { ++failedHandshakes; });
        // Port 0 lets the system pick a free one, which tests read back with serverPort(). The
        // result is kept in a field for the tests to check before they connect.
        listening = server.listen(QHostAddress::LocalHost, 0);
    }

    QSslServer server;
    bool listening = false;
    int failedHandshakes = 0;
};

// Asks the kernel rather than Qt. A failed call gives -1, which none of the expected values
// equals, so a failure cannot pass for a setting.
int intOption(qintptr descriptor, int level, int name)
{
    int value = -1;
    socklen_t size = sizeof value;
    if (::getsockopt(static_cast<int>(descriptor), level, name, &value, &size) != 0)
        return -1;
    return value;
}

} // namespace

// Qt Test runs the slots in declared order; one ending in _data fills the table for the slot of
// the same name, which then runs once per row.
class TestLinkParameters : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void tlsSettings();
    void keyOnlyForOurIdentity_data();
    void keyOnlyForOurIdentity();
    void qtClient_data();
    void qtClient();
    void acceptedSocketGetsTcpOptions();
    void opensslClient_data();
    void opensslClient();
};

void TestLinkParameters::tlsSettings()
{
    const QSslConfiguration config = PairingInvite::linkParameters(pairedCode).tlsConfiguration();
    QCOMPARE(config.protocol(), QSsl::TlsV1_2);
    // With a single suite on the list there is nothing weaker or different to negotiate: a client
    // that does not offer it gets no handshake.
    QCOMPARE(config.ciphers().size(), 1);
    QCOMPARE(config.ciphers().first().name(), QStringLiteral("PSK-AES128-GCM-SHA256"));
    QVERIFY(config.localCertificate().isNull());
    QVERIFY(config.privateKey().isNull());
    QVERIFY(config.preSharedKeyIdentityHint().isEmpty());
    // Neither side has a certificate to check; knowing the shared key is the proof.
    QCOMPARE(config.peerVerifyMode(), QSslSocket::VerifyNone);

    const LinkParameters::TcpOptions tcp = PairingInvite::linkParameters(pairedCode).tcpOptions();
    // The same six values that acceptedSocketGetsTcpOptions() reads back from a live socket. An
    // idle peer that vanishes is probed after 4 s, then 3 times 2 s apart, about 10 s in all,
    // which agrees with the 10000 ms at the end.
    QCOMPARE(tcp, (LinkParameters::TcpOptions{true, true, 4, 2, 3, 10000}));
}

// The identity must match byte for byte: each refused row breaks that in one way, by letter case,
// by length or by being empty.
void TestLinkParameters::keyOnlyForOurIdentity_data()
{
    QTest::addColumn<QByteArray>("identity");
    QTest::addColumn<bool>("answered");

    QTest::newRow("ours") << ourIdentity() << true;
    QTest::newRow("upper case") << ourIdentity().toUpper() << false;
    QTest::newRow("prefix") << ourIdentity().chopped(1) << false;
    QTest::newRow("longer") << ourIdentity() + "x" << false;
    // A comparison that stops at the first zero byte would take this for ours.
    QTest::newRow("trailing zero byte") << ourIdentity() + QByteArray(1, '\0') << false;
    QTest::newRow("empty") << QByteArray() << false;
}

void TestLinkParameters::keyOnlyForOurIdentity()
{
    QFETCH(QByteArray, identity);
    QFETCH(bool, answered);

    const LinkParameters params = PairingInvite::linkParameters(pairedCode);
    QSslPreSharedKeyAuthenticator authenticator;
    authenticator.setIdentity(identity);
    // Called directly, with no handshake. For a foreign identity the authenticator is left as it
    // was, with an empty key.
    params.answerKeyRequest(&authenticator);
    QCOMPARE(authenticator.preSharedKey(), answered ? params.preSharedKey() : QByteArray());
    params.answerKeyRequest(nullptr); // tolerated
}

void TestLinkParameters::qtClient_data()
{
    QTest::addColumn<QString>("clientCode");
    QTest::addColumn<QByteArray>("identity");
    QTest::addColumn<int>("protocol");
    QTest::addColumn<QString>("cipher");
    QTest::addColumn<bool>("links");

    const int tls12 = QSsl::TlsV1_2;
    const QString psk = QStringLiteral("PSK-AES128-GCM-SHA256");
    QTest::newRow("right code") << pairedCode << ourIdentity() << tls12 << psk << true;
    // Lower case, dashes and a space: it links only if the code is normalized to the same twenty
    // characters before the key is derived.
    QTest::newRow("right code typed loosely") << "abcde-fghjk mnpqr-stvwx" << ourIdentity() << tls12 << psk << true;
    QTest::newRow("wrong code") << "ABCDEFGHJKMNPQRSTVWY" << ourIdentity() << tls12 << psk << false;
    QTest::newRow("wrong identity") << pairedCode << QByteArray("Brindlark") << tls12 << psk << false;
    QTest::newRow("no identity") << pairedCode << QByteArray() << tls12 << psk << false;
    // The empty cipher leaves the client's default list in place, since the PSK suite of the other
    // rows belongs to TLS 1.2.
    QTest::newRow("TLS 1.3 only") << pairedCode << ourIdentity() << int(QSsl::TlsV1_3OrLater) << QString() << false;
    // Key, identity and protocol are right here, so only the server's list of suites can refuse
    // it.
    QTest::newRow("other PSK suite") << pairedCode << ourIdentity() << tls12
                                     << QStringLiteral("ECDHE-PSK-AES128-CBC-SHA256") << false;
}

void TestLinkParameters::qtClient()
{
    QFETCH(QString, clientCode);
    QFETCH(QByteArray, identity);
    QFETCH(int, protocol);
    QFETCH(QString, cipher);
    QFETCH(bool, links);

    Listener listener(pairedCode);
    QVERIFY(listener.listening);

    QSslSocket client;
    QSslConfiguration config = QSslConfiguration::defaultConfiguration();
    config.setProtocol(static_cast<QSsl::SslProtocol>(protocol));
    if (!cipher.isEmpty()) {
        const QSslCipher suite(cipher);
        // A name the TLS library does not know gives a null cipher. Without this check the row
        // would fail to link for that reason and look like a proper refusal.
        QVERIFY2(!suite.isNull(), qPrintable(cipher));
        config.setCiphers({suite});
    }
    config.setPeerVerifyMode(QSslSocket::VerifyNone);
    client.setSslConfiguration(config);
    const QByteArray clientKey = PairingInvite::linkParameters(clientCode).preSharedKey();
    // Connected before the connection starts, because the key is asked for in the middle of the
    // handshake and must be filled in before the slot returns.
    connect(&client, &QSslSocket::preSharedKeyAuthenticationRequired, &client,
            [&](QSslPreSharedKeyAuthenticator *authenticator) {
                authenticator->setIdentity(identity);
                authenticator->setPreSharedKey(clientKey);
            });
    bool clientFailed = false;
    connect(&client, &QAbstractSocket::errorOccurred, &client, [&] { clientFailed = true; });

    client.connectToHostEncrypted(QStringLiteral("127.0.0.1"), listener.server.serverPort());

    if (links) {
        QTRY_VERIFY(client.isEncrypted());
        QTRY_VERIFY(listener.server.hasPendingConnections());
        // The server is the socket's parent. The unique_ptr deletes the socket at the end of this
        // block, while the server still exists, so it is not deleted twice.
        std::unique_ptr<QSslSocket> accepted(qobject_cast<QSslSocket *>(listener.server.nextPendingConnection()));
        QVERIFY(accepted);
        QCOMPARE(accepted->sessionProtocol(), QSsl::TlsV1_2);
        QCOMPARE(accepted->sessionCipher().name(), QStringLiteral("PSK-AES128-GCM-SHA256"));
        client.write("hello");
        QByteArray received;
        // The macro evaluates the expression again on each try, so `+=` gathers bytes that arrive
        // in pieces.
        QTRY_COMPARE(received += accepted->readAll(), QByteArray("hello"));
    } else {
        QTRY_VERIFY(clientFailed);
        QTRY_VERIFY(listener.failedHandshakes > 0);
        QVERIFY(!client.isEncrypted());
        QVERIFY(!listener.server.hasPendingConnections());
    }
}

void TestLinkParameters::acceptedSocketGetsTcpOptions()
{
    Listener listener(pairedCode);
    QVERIFY(listener.listening);
    qintptr descriptor = -1;
    // Notes the descriptor when the handshake starts, to show below that the socket handed out is
    // the same one and the options read are its own.
    connect(&listener.server, &QSslServer::startedEncryptionHandshake, &listener.server,
            [&](QSslSocket *socket) { descriptor = socket->socketDescriptor(); });

    QSslSocket client;
    QSslConfiguration config = QSslConfiguration::defaultConfiguration();
    config.setProtocol(QSsl::TlsV1_2);
    config.setPeerVerifyMode(QSslSocket::VerifyNone);
    client.setSslConfiguration(config);
    connect(&client, &QSslSocket::preSharedKeyAuthenticationRequired, &client,
            [&](QSslPreSharedKeyAuthenticator *authenticator) {
                authenticator->setIdentity(ourIdentity());
                authenticator->setPreSharedKey(PairingInvite::linkParameters(pairedCode).preSharedKey());
            });
    client.connectToHostEncrypted(QStringLiteral("127.0.0.1"), listener.server.serverPort());
    QTRY_VERIFY(listener.server.hasPendingConnections());
    std::unique_ptr<QTcpSocket> accepted(listener.server.nextPendingConnection());
    QCOMPARE(accepted->socketDescriptor(), descriptor);

    QCOMPARE(intOption(descriptor, IPPROTO_TCP, TCP_NODELAY), 1);
    QCOMPARE(intOption(descriptor, SOL_SOCKET, SO_KEEPALIVE), 1);
    QCOMPARE(intOption(descriptor, IPPROTO_TCP, TCP_KEEPIDLE), 4);
    QCOMPARE(intOption(descriptor, IPPROTO_TCP, TCP_KEEPINTVL), 2);
    QCOMPARE(intOption(descriptor, IPPROTO_TCP, TCP_KEEPCNT), 3);
    QCOMPARE(intOption(descriptor, IPPROTO_TCP, TCP_USER_TIMEOUT), 10000);

    // A descriptor the system does not know is refused, not a crash.
    QVERIFY(!PairingInvite::linkParameters(pairedCode).applyTcpOptions(-1));
}

void TestLinkParameters::opensslClient_data()
{
    QTest::addColumn<QString>("clientCode");
    QTest::addColumn<QByteArray>("identity");
    QTest::addColumn<QString>("version");
    QTest::addColumn<bool>("links");

    QTest::newRow("right code") << pairedCode << ourIdentity() << "-tls1_2" << true;
    QTest::newRow("wrong code") << "ABCDEFGHJKMNPQRSTVWY" << ourIdentity() << "-tls1_2" << false;
    QTest::newRow("wrong identity") << pairedCode << QByteArray("companion") << "-tls1_2" << false;
    QTest::newRow("TLS 1.3 only") << pairedCode << ourIdentity() << "-tls1_3" << false;
}

// The companion app is not a Qt program: an independent TLS client must link
// with nothing but the code, the identity and the derivation above.
void TestLinkParameters::opensslClient()
{
    QFETCH(QString, clientCode);
    QFETCH(QByteArray, identity);
    QFETCH(QString, version);
    QFETCH(bool, links);

    const QString openssl = QStandardPaths::findExecutable(QStringLiteral("openssl"));
    if (openssl.isEmpty())
        QSKIP("openssl is not installed");

    Listener listener(pairedCode);
    QVERIFY(listener.listening);

    // preSharedKeyFor() is handed the normalized code. The key goes over as hex because that is
    // how openssl's -psk option takes it.
    const QString keyHex = QString::fromLatin1(LinkParameters::preSharedKeyFor(PairingInvite::normalize(clientCode)).toHex());
    QProcess client;
    client.setProcessChannelMode(QProcess::MergedChannels);
    client.start(openssl, {QStringLiteral("s_client"), QStringLiteral("-connect"),
                           QStringLiteral("127.0.0.1:%1").arg(listener.server.serverPort()), version,
                           QStringLiteral("-psk"), keyHex, QStringLiteral("-psk_identity"),
                           QString::fromLatin1(identity), QStringLiteral("-nocommands")});
    QVERIFY(client.waitForStarted());

    if (links) {
        QTRY_VERIFY_WITH_TIMEOUT(listener.server.hasPendingConnections(), 10000);
        std::unique_ptr<QSslSocket> accepted(qobject_cast<QSslSocket *>(listener.server.nextPendingConnection()));
        QCOMPARE(accepted->sessionCipher().name(), QStringLiteral("PSK-AES128-GCM-SHA256"));
        client.write("through the link\n");
        QByteArray received;
        QTRY_COMPARE(received += accepted->readAll(), QByteArray("through the link\n"));
        // End of input makes s_client finish by itself, so the wait below sees an orderly exit.
        client.closeWriteChannel();
        QTRY_COMPARE_WITH_TIMEOUT(client.state(), QProcess::NotRunning, 10000);
    } else {
        // Waits with the event loop running: the listener lives in this process and could not
        // answer the handshake during a blocking wait.
        QTRY_COMPARE_WITH_TIMEOUT(client.state(), QProcess::NotRunning, 10000);
        QVERIFY2(client.exitCode() != 0, client.readAll().constData());
        QVERIFY(!listener.server.hasPendingConnections());
        QVERIFY(listener.failedHandshakes > 0);
    }
}

QTEST_GUILESS_MAIN(TestLinkParameters)
#include "tst_linkparameters.moc"
