#pragma once

#include <QSslServer>

// The link's TLS listener. Qt's server stops accepting once its cap of
// connections in progress is full and starts again only when a finished
// connection is taken: handshakes that fail (a wrong code, a stranger's bytes,
// a timeout) free their place but would leave it stopped for good. This one
// takes up accepting again whenever a socket it made goes away, and after an
// accept error (out of descriptors) once a second has passed.
class LinkListener final : public QSslServer
{
    Q_OBJECT

public:
    explicit LinkListener(QObject *parent = nullptr);

    // Ends every handshake still in progress: none of them may become a connection.
    void abortHandshakes();

protected:
    void incomingConnection(qintptr handle) override;
};
