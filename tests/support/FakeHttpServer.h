#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QUrl>

#include <functional>

class QTcpServer;

// A scripted HTTP/1.1 server on a loopback address for tests. Each path answers with
// the responses a test gives it: a whole body, or a chunked stream with pauses between
// chunks that may end normally, close abruptly or stay open. Every request is recorded
// with its method, target, headers (as sent, in order) and body, and the server tells
// when a client closes its connection.
class FakeHttpServer : public QObject
{
    Q_OBJECT

public:
    using Headers = QList<QPair<QByteArray, QByteArray>>;

    // One piece of a streamed body, written after waiting pauseMs.
    struct Chunk
    {
        QByteArray data;
        int pauseMs = 0;
    };

    // How a response ends once its body or chunks are written.
    enum class Ending {
        Complete,      // the whole message; the connection stays for the next request
        CloseAbruptly, // the connection is closed before the message is complete
        StayOpen,      // nothing more is sent and the connection is kept open
    };

    struct Response
    {
        int status = 200;
        QByteArray reason; // empty: the usual phrase for the status
        Headers headers;
        // Without chunks: sent at once with a Content-Length. With chunks (or an
        // ending other than Complete): chunked transfer encoding, one HTTP chunk
        // per piece, the body (when set) first.
        QByteArray body;
        QList<Chunk> chunks;
        Ending ending = Ending::Complete;
        // With CloseAbruptly: the wait between the last data and the close. Qt 6.4 takes
        // a close that arrives together with the last data of a chunked body for the
        // end of the body, so a close meant to be seen as a failure comes a little later.
        int closeDelayMs = 20;
        bool closeConnection = false; // send "Connection: close" and close after the response

        Response &withHeader(const QByteArray &name, const QByteArray &value)
        {
            headers.append(QPair<QByteArray, QByteArray>(name, value));
            return *this;
        }

        static Response json(const QByteArray &body, int status = 200);
        static Response plain(const QByteArray &body, int status = 200);
        static Response redirect(int status, const QUrl &location);
        // A chunked response with one chunk per piece and the same pause before each.
        static Response stream(const QList<QByteArray> &pieces, int pauseMs = 0,
                               const QByteArray &contentType = "text/event-stream");
    };

    struct Request
    {
        QByteArray method;
        QByteArray target; // as sent: path and query
        QString path;      // decoded, without the query
        QByteArray query;  // as sent, without "?"
        Headers headers;   // names as sent, in order
        QByteArray body;
        int connection = 0; // the connection that carried it, counted from 1

        // The first value of a header; names compare without letter case.
        QByteArray header(const QByteArray &name) const;
        bool hasHeader(const QByteArray &name) const;
    };

    using Handler = std::function<Response(const Request &)>;

    explicit FakeHttpServer(QObject *parent = nullptr);
    ~FakeHttpServer() override;

    // Listens on a loopback address; port 0 takes any free port.
    bool listen(const QHostAddress &address = QHostAddress(QHostAddress::LocalHost), quint16 port = 0);
    QHostAddress address() const;
    quint16 port() const;
    // "http://<address>:<port>" followed by the path.
    QUrl url(const QString &path = QStringLiteral("/")) const;

    // Every request to the path gets this response.
    void setResponse(const QString &path, const Response &response);
    // One response per request to the path, in order; the last one then repeats.
    void queueResponses(const QString &path, const QList<Response> &responses);
    // Responses built per request.
    void setHandler(const QString &path, Handler handler);
    // For paths with nothing scripted; by default a 404 with an empty body.
    void setFallback(Handler handler);

    const QList<Request> &requests() const { return m_requests; }
    QList<Request> requests(const QString &path) const;
    int connectionCount() const { return m_connectionCount; }
    int openConnectionCount() const;
    int clientCloseCount() const { return m_clientCloses; }

    // Run the event loop until the condition holds; false on time-out.
    bool waitForRequests(int count, int timeoutMs = 5000);
    bool waitForClientCloses(int count, int timeoutMs = 5000);

Q_SIGNALS:
    void requestReceived(const FakeHttpServer::Request &request);
    // One piece of a chunked body was handed to the connection (timing measurements).
    void chunkWritten(int connection, const QByteArray &data);
    // The client closed (or reset) a connection the server had not closed itself.
    void clientClosed(int connection);

private:
    class Connection;
    friend class Connection;

    void accept();
    Response responseFor(const Request &request);
    void recordRequest(const Request &request);
    void connectionGone(Connection *connection, bool byClient);
    bool waitUntil(const std::function<bool()> &condition, int timeoutMs);

    QTcpServer *m_server = nullptr;
    QHash<QString, QList<Response>> m_queued;
    QHash<QString, Handler> m_handlers;
    Handler m_fallback;
    QList<Request> m_requests;
    QList<Connection *> m_connections;
    int m_connectionCount = 0;
    int m_clientCloses = 0;
};

Q_DECLARE_METATYPE(FakeHttpServer::Request)
