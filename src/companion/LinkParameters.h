#pragma once

#include <QByteArray>
#include <QSslConfiguration>
#include <QString>

#include <string_view>

class QSslPreSharedKeyAuthenticator;
class QSslServer;

// How the companion link listens: TLS 1.2 with one pre-shared-key suite whose
// key is derived from the pairing code, and TCP options that give up on a
// vanished peer about ten seconds after its last traffic. A plain value, made
// anew from the code each time the server starts (PairingInvite::linkParameters).
class LinkParameters
{
public:
    // The two fixed values both ends of the link share. The companion app must
    // use exactly these bytes; changing either breaks every existing pairing.
    static constexpr std::string_view keyLabel = "brindlark-link-v1";
    static constexpr std::string_view identity = "brindlark";
    static_assert(keyLabel.size() == 17 && identity.size() == 9);

    // TLS_PSK_WITH_AES_128_GCM_SHA256 (0x00A8), the one suite offered.
    static constexpr const char *cipherName = "PSK-AES128-GCM-SHA256";

    struct TcpOptions
    {
        bool noDelay = true;
        bool keepAlive = true;
        int keepAliveIdleSeconds = 4;
        int keepAliveIntervalSeconds = 2;
        int keepAliveCount = 3;
        // Unacknowledged data is given up after this long, so a peer that vanished
        // while sends flow (where keepalive never starts) is noticed as fast as an
        // idle one; the kernel's own retries would take about fifteen minutes.
        int userTimeoutMilliseconds = 10000;

        friend bool operator==(const TcpOptions &, const TcpOptions &) = default;
    };

    // `normalizedCode` must already be normalised; an empty code still keys a
    // key (HMAC with no key bytes), rejecting it is the caller's task.
    explicit LinkParameters(const QString &normalizedCode);

    // HMAC-SHA256 keyed with the code's UTF-8 bytes over the label: 32 bytes.
    static QByteArray preSharedKeyFor(const QString &normalizedCode);

    const QByteArray &preSharedKey() const { return m_preSharedKey; }
    const TcpOptions &tcpOptions() const { return m_tcp; }

    // TLS 1.2 only, the one suite, no certificate, no identity hint, no peer
    // verification (the key is the authentication).
    QSslConfiguration tlsConfiguration() const;

    // Answers a client's key request: the key is given only when the client's
    // identity is exactly ours; otherwise none is given and the handshake fails.
    void answerKeyRequest(QSslPreSharedKeyAuthenticator *authenticator) const;

    // Applies the TCP options to one accepted socket. Returns false (and logs)
    // when the system refuses one; the connection still works without it.
    bool applyTcpOptions(qintptr socketDescriptor) const;

    // Sets the TLS configuration on `server` and answers its key requests and
    // accepted sockets with these parameters. Call once per server object.
    void applyTo(QSslServer &server) const;

    friend bool operator==(const LinkParameters &, const LinkParameters &) = default;

private:
    QByteArray m_preSharedKey;
    TcpOptions m_tcp;
};
