#pragma once

#include <QElapsedTimer>
#include <QHash>
#include <QHostAddress>
#include <QSslServer>

// The link's TLS listener. Qt's server stops accepting once its cap of
// connections in progress is full and starts again only when a finished
// connection is taken: handshakes that fail (a wrong code, a stranger's bytes,
// a timeout) free their place but would leave it stopped for good. This one
// takes up accepting again whenever a socket it made goes away, and after an
// accept error (out of descriptors) once a second has passed.
//
// One address holds only a few of the places: a device that keeps opening
// connections and never finishes a handshake would otherwise fill them all and
// keep every companion waiting in the kernel's backlog.
class LinkListener final : public QSslServer
{
    Q_OBJECT

public:
    explicit LinkListener(QObject *parent = nullptr);

    // Handshakes one address may have in progress; its further connections are closed at once.
    void setMaxHandshakesPerAddress(int count) { m_maxPerAddress = count; }

    // Ends every handshake still in progress: none of them may become a connection.
    void abortHandshakes();

protected:
    void incomingConnection(qintptr handle) override;

private:
    int handshakesFrom(const QHostAddress &address) const;
    // One line per address and minute, however many connections it had closed.
    void noteTurnedAway(const QHostAddress &address);

    int m_maxPerAddress = 4;
    QElapsedTimer m_clock;
    // When each address was last written to the log, in m_clock's milliseconds.
    QHash<QHostAddress, qint64> m_turnedAwayLogged;
};
