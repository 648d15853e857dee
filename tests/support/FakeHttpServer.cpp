#include "FakeHttpServer.h"

#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QEventLoop>
#include <QTimer>

namespace {

QByteArray reasonFor(int status)
{
    switch (status) {
    case 200: return "OK";
    case 201: return "Created";
    case 204: return "No Content";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 303: return "See Other";
    case 307: return "Temporary Redirect";
    case 308: return "Permanent Redirect";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 429: return "Too Many Requests";
    case 500: return "Internal Server Error";
    case 502: return "Bad Gateway";
    case 503: return "Service Unavailable";
    case 529: return "Overloaded";
    default: return "Status";
    }
}

bool sameName(const QByteArray &a, const QByteArray &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

} // namespace

// One accepted connection: reads requests one at a time and writes their responses.
class FakeHttpServer::Connection : public QObject
{
public:
    Connection(FakeHttpServer *server, QTcpSocket *socket, int id)
        : QObject(server)
        , m_server(server)
        , m_socket(socket)
        , m_id(id)
    {
        socket->setParent(this);
        socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        connect(socket, &QTcpSocket::readyRead, this, &Connection::readInput);
        connect(socket, &QTcpSocket::disconnected, this, &Connection::gone);
    }

    void shutDown()
    {
        m_socket->disconnect(this);
        m_socket->abort();
    }

    bool isOpen() const { return m_socket->state() == QAbstractSocket::ConnectedState; }
    int id() const { return m_id; }

private:
    void readInput()
    {
        m_input += m_socket->readAll();
        processInput();
    }

    void processInput()
    {
        while (!m_busy) {
            const qsizetype headEnd = m_input.indexOf("\r\n\r\n");
            if (headEnd < 0)
                return;
            const QList<QByteArray> lines = m_input.left(headEnd).split('\n');
            Request request;
            request.connection = m_id;
            const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
            request.method = first.value(0);
            request.target = first.value(1);
            qsizetype contentLength = 0;
            for (qsizetype i = 1; i < lines.size(); ++i) {
                const QByteArray line = lines[i].trimmed();
                const qsizetype colon = line.indexOf(':');
                if (colon <= 0)
                    continue;
                const QByteArray name = line.left(colon).trimmed();
                const QByteArray value = line.mid(colon + 1).trimmed();
                request.headers.append(QPair<QByteArray, QByteArray>(name, value));
                if (sameName(name, "Content-Length"))
                    contentLength = value.toLongLong();
            }
            const qsizetype bodyStart = headEnd + 4;
            if (m_input.size() < bodyStart + contentLength)
                return;
            request.body = m_input.mid(bodyStart, contentLength);
            m_input.remove(0, bodyStart + contentLength);

            const qsizetype question = request.target.indexOf('?');
            const QByteArray rawPath = question < 0 ? request.target : request.target.left(question);
            request.query = question < 0 ? QByteArray() : request.target.mid(question + 1);
            request.path = QUrl::fromPercentEncoding(rawPath);

            m_busy = true;
            QPointer<Connection> alive(this);
            m_server->recordRequest(request);
            if (!alive)
                return;
            respond(m_server->responseFor(request), request.method == "HEAD");
            if (!alive)
                return;
        }
    }

    void respond(const Response &response, bool headOnly)
    {
        m_response = response;
        const bool chunked = !response.chunks.isEmpty() || response.ending != Ending::Complete;
        QByteArray head = "HTTP/1.1 " + QByteArray::number(response.status) + ' '
                          + (response.reason.isEmpty() ? reasonFor(response.status) : response.reason)
                          + "\r\n";
        for (const auto &header : response.headers)
            head += header.first + ": " + header.second + "\r\n";
        if (chunked)
            head += "Transfer-Encoding: chunked\r\n";
        else
            head += "Content-Length: " + QByteArray::number(response.body.size()) + "\r\n";
        if (response.closeConnection)
            head += "Connection: close\r\n";
        head += "\r\n";

        if (!chunked || headOnly) {
            m_socket->write(head);
            if (!headOnly)
                m_socket->write(response.body);
            m_socket->flush();
            responseDone();
            return;
        }
        m_socket->write(head);
        m_socket->flush();
        m_pending.clear();
        if (!response.body.isEmpty())
            m_pending.append(Chunk{response.body, 0});
        m_pending.append(response.chunks);
        writeChunks();
    }

    void writeChunks()
    {
        while (!m_pending.isEmpty()) {
            if (m_pending.first().pauseMs > 0) {
                const int pause = m_pending.first().pauseMs;
                m_pending.first().pauseMs = 0;
                QTimer::singleShot(pause, this, &Connection::writeChunks);
                return;
            }
            const QByteArray data = m_pending.takeFirst().data;
            if (!isOpen())
                return;
            if (!data.isEmpty()) {
                m_socket->write(QByteArray::number(data.size(), 16) + "\r\n" + data + "\r\n");
                m_socket->flush();
                QPointer<Connection> alive(this);
                Q_EMIT m_server->chunkWritten(m_id, data);
                if (!alive)
                    return;
            }
        }
        if (!isOpen())
            return;
        switch (m_response.ending) {
        case Ending::Complete:
            m_socket->write("0\r\n\r\n");
            m_socket->flush();
            responseDone();
            break;
        case Ending::CloseAbruptly:
            m_closingByServer = true;
            m_socket->flush();
            QTimer::singleShot(m_response.closeDelayMs, this, [this] { m_socket->disconnectFromHost(); });
            break;
        case Ending::StayOpen:
            break;
        }
    }

    void responseDone()
    {
        if (m_response.closeConnection) {
            m_closingByServer = true;
            m_socket->disconnectFromHost();
            return;
        }
        m_busy = false;
        // Any request that arrived meanwhile is answered from the event loop.
        QTimer::singleShot(0, this, &Connection::processInput);
    }

    void gone()
    {
        m_pending.clear();
        m_server->connectionGone(this, !m_closingByServer);
    }

    FakeHttpServer *m_server;
    QTcpSocket *m_socket;
    int m_id;
    QByteArray m_input;
    bool m_busy = false;
    bool m_closingByServer = false;
    Response m_response;
    QList<Chunk> m_pending;
};

QByteArray FakeHttpServer::Request::header(const QByteArray &name) const
{
    for (const auto &header : headers)
        if (sameName(header.first, name))
            return header.second;
    return {};
}

bool FakeHttpServer::Request::hasHeader(const QByteArray &name) const
{
    for (const auto &header : headers)
        if (sameName(header.first, name))
            return true;
    return false;
}

namespace {

FakeHttpServer::Response withBody(const QByteArray &body, int status, const QByteArray &contentType)
{
    FakeHttpServer::Response response;
    response.status = status;
    response.body = body;
    return response.withHeader("Content-Type", contentType);
}

} // namespace

FakeHttpServer::Response FakeHttpServer::Response::json(const QByteArray &body, int status)
{
    return withBody(body, status, "application/json");
}

FakeHttpServer::Response FakeHttpServer::Response::plain(const QByteArray &body, int status)
{
    return withBody(body, status, "text/plain; charset=utf-8");
}

FakeHttpServer::Response FakeHttpServer::Response::redirect(int status, const QUrl &location)
{
    Response response;
    response.status = status;
    response.headers.append(QPair<QByteArray, QByteArray>("Location", location.toEncoded()));
    return response;
}

FakeHttpServer::Response FakeHttpServer::Response::stream(const QList<QByteArray> &pieces, int pauseMs,
                                                          const QByteArray &contentType)
{
    Response response;
    response.headers.append(QPair<QByteArray, QByteArray>("Content-Type", contentType));
    for (const QByteArray &piece : pieces)
        response.chunks.append(Chunk{piece, pauseMs});
    return response;
}

FakeHttpServer::FakeHttpServer(QObject *parent)
    : QObject(parent)
    , m_server(new QTcpServer(this))
{
    qRegisterMetaType<FakeHttpServer::Request>();
    connect(m_server, &QTcpServer::newConnection, this, &FakeHttpServer::accept);
}

FakeHttpServer::~FakeHttpServer()
{
    m_server->close();
    const QList<Connection *> connections = m_connections;
    m_connections.clear();
    for (Connection *connection : connections)
        connection->shutDown();
}

bool FakeHttpServer::listen(const QHostAddress &address, quint16 port)
{
    return m_server->listen(address, port);
}

QHostAddress FakeHttpServer::address() const
{
    return m_server->serverAddress();
}

quint16 FakeHttpServer::port() const
{
    return m_server->serverPort();
}

QUrl FakeHttpServer::url(const QString &path) const
{
    QUrl url;
    url.setScheme(QStringLiteral("http"));
    url.setHost(address().toString());
    url.setPort(port());
    url.setPath(path.startsWith(QLatin1Char('/')) ? path : QLatin1Char('/') + path);
    return url;
}

void FakeHttpServer::setResponse(const QString &path, const Response &response)
{
    m_handlers.remove(path);
    m_queued[path] = {response};
}

void FakeHttpServer::queueResponses(const QString &path, const QList<Response> &responses)
{
    m_handlers.remove(path);
    m_queued[path] = responses;
}

void FakeHttpServer::setHandler(const QString &path, Handler handler)
{
    m_queued.remove(path);
    m_handlers[path] = std::move(handler);
}

void FakeHttpServer::setFallback(Handler handler)
{
    m_fallback = std::move(handler);
}

QList<FakeHttpServer::Request> FakeHttpServer::requests(const QString &path) const
{
    QList<Request> out;
    for (const Request &request : m_requests)
        if (request.path == path)
            out.append(request);
    return out;
}

int FakeHttpServer::openConnectionCount() const
{
    int open = 0;
    for (const Connection *connection : m_connections)
        open += connection->isOpen() ? 1 : 0;
    return open;
}

bool FakeHttpServer::waitForRequests(int count, int timeoutMs)
{
    return waitUntil([&] { return m_requests.size() >= count; }, timeoutMs);
}

bool FakeHttpServer::waitForClientCloses(int count, int timeoutMs)
{
    return waitUntil([&] { return m_clientCloses >= count; }, timeoutMs);
}

// Runs an event loop that the server's own signals wake, so a wait ends as soon as
// the condition holds rather than at the next polling step.
bool FakeHttpServer::waitUntil(const std::function<bool()> &condition, int timeoutMs)
{
    if (condition())
        return true;
    QEventLoop loop;
    auto check = [&] {
        if (condition())
            loop.quit();
    };
    const QMetaObject::Connection a = connect(this, &FakeHttpServer::requestReceived, &loop, check, Qt::QueuedConnection);
    const QMetaObject::Connection b = connect(this, &FakeHttpServer::clientClosed, &loop, check, Qt::QueuedConnection);
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    loop.exec();
    disconnect(a);
    disconnect(b);
    return condition();
}

void FakeHttpServer::accept()
{
    while (QTcpSocket *socket = m_server->nextPendingConnection())
        m_connections.append(new Connection(this, socket, ++m_connectionCount));
}

FakeHttpServer::Response FakeHttpServer::responseFor(const Request &request)
{
    if (auto handler = m_handlers.constFind(request.path); handler != m_handlers.cend())
        return (*handler)(request);
    if (auto queued = m_queued.find(request.path); queued != m_queued.end() && !queued->isEmpty())
        return queued->size() > 1 ? queued->takeFirst() : queued->first();
    if (m_fallback)
        return m_fallback(request);
    return Response::plain({}, 404);
}

void FakeHttpServer::recordRequest(const Request &request)
{
    m_requests.append(request);
    Q_EMIT requestReceived(request);
}

void FakeHttpServer::connectionGone(Connection *connection, bool byClient)
{
    m_connections.removeOne(connection);
    connection->deleteLater();
    if (byClient) {
        ++m_clientCloses;
        Q_EMIT clientClosed(connection->id());
    }
}
