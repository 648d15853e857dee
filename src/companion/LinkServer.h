#pragma once

#include "companion/MacMessage.h"
#include "companion/PhoneMessage.h"

#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUuid>

#include <chrono>
#include <functional>
#include <optional>

class FramedConnection;
class LinkListener;
class QTcpServer;
class ServiceAdvertiser;

// This computer's end of the companion link: a TLS listener keyed by the pairing
// code, announced on the local network, that frames each companion's connection,
// reads its messages and keeps the list of companions that said hello. Messages
// go to one connection or to every linked companion. Main thread only; problems
// are published in `problem`, never reported to the caller.
class LinkServer final : public QObject
{
    Q_OBJECT

public:
    struct Peer
    {
        QUuid id;
        QString name;
        friend bool operator==(const Peer &, const Peer &) = default;
    };

    struct Options
    {
        QHostAddress address = QHostAddress::Any;
        // Handshakes in progress at once; later connections wait in the kernel's backlog.
        int maxHandshakes = 16;
        // Of those, from one address; its further connections are closed at once.
        int maxHandshakesPerAddress = 4;
        std::chrono::milliseconds handshakeTimeout{10000};
        // Unsent bytes one companion may hold before it is taken for gone.
        qint64 maxUnsentBytes = qint64(64) << 20;
    };

    static inline const QString serviceType = QStringLiteral("_brindlark._tcp");

    // `advertiser` may be null (nothing is announced); it must outlive the server.
    explicit LinkServer(ServiceAdvertiser *advertiser, QObject *parent = nullptr);
    LinkServer(ServiceAdvertiser *advertiser, Options options, QObject *parent = nullptr);
    ~LinkServer() override;

    void setCode(const QString &code) { m_code = code; }
    const QString &code() const { return m_code; }
    void setServiceName(const QString &name) { m_serviceName = name; }
    const QString &serviceName() const { return m_serviceName; }

    // Listens on `port`, or on any free port when none is given or it cannot be
    // had; call only while stopped.
    void start(std::optional<quint16> port);
    // Closes the listener, every handshake and every connection; peers go, port is 0.
    void stop();

    void broadcast(const MacMessage &message);
    void send(const MacMessage &message, const QUuid &connection);

    const QList<Peer> &peers() const { return m_peers; }
    quint16 port() const { return m_port; }
    const std::optional<QString> &problem() const { return m_problem; }
    // Open connections, linked or not (tests and benchmarks look).
    qsizetype connectionCount() const { return m_connections.size(); }

    std::function<void(const QUuid &connection)> onHello;
    std::function<void(const QUuid &connection, const PhoneMessage &message)> onMessage;

Q_SIGNALS:
    void peersChanged();
    void portChanged();
    void problemChanged();

private:
    bool listen(quint16 port);
    // Hands the door's port to a TLS listener once a connection waits on it.
    void openListener();
    void becameReady();
    void accept();
    void receive(const QUuid &id, const QByteArray &payload);
    void drop(const QUuid &id);
    // The frame of an encoded message, or none when it may not be sent.
    std::optional<QByteArray> frameFor(const MacMessage &message) const;
    void setProblem(std::optional<QString> problem);
    void setPort(quint16 port);

    ServiceAdvertiser *m_advertiser;
    Options m_options;
    QString m_code;
    QString m_serviceName;
    // Holds the port until the first connection knocks: the TLS library and its
    // configuration (megabytes that most sessions never need) load only then.
    QPointer<QTcpServer> m_door;
    QPointer<LinkListener> m_listener;
    QHash<QUuid, FramedConnection *> m_connections;
    QList<Peer> m_peers;
    quint16 m_port = 0;
    std::optional<QString> m_problem;
};
