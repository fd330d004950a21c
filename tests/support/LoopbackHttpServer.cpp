#include "support/LoopbackHttpServer.h"

#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <sys/socket.h>

#include <algorithm>

namespace tarnwick::test {

namespace {

constexpr qint64 maxRequestHeadBytes = 64 * 1024;
constexpr qint64 writeChunkBytes = 64 * 1024;
// What may wait in a socket's write buffer: enough to keep loopback busy, small enough that
// a gigabyte body never piles up in memory.
constexpr qint64 writeHighWater = 256 * 1024;
// How long a reset waits after the last byte, so that the client has read what was sent and
// sees the reset in mid-body rather than losing the headers with it.
constexpr std::chrono::milliseconds resetDelay{150};

const char certificatePem[] = R"(-----BEGIN CERTIFICATE-----
MIIBkzCCATmgAwIBAgIBATAKBggqhkjOPQQDAjAhMR8wHQYDVQQDDBZUYXJud2lj
ayBsb29wYmFjayB0ZXN0MCAXDTAwMDEwMTAwMDAwMFoYDzIxMDAwMTAxMDAwMDAw
WjAhMR8wHQYDVQQDDBZUYXJud2ljayBsb29wYmFjayB0ZXN0MFkwEwYHKoZIzj0C
AQYIKoZIzj0DAQcDQgAEPRssKjNsX6/LVqs7ODE2h74pYTiN/RsZNqmqSussPufw
yiNMjIJ3ME5f4ZniziokbHP1QRiVumryLxokH3j1oaNgMF4wLAYDVR0RBCUwI4cE
fwAAAYcQAAAAAAAAAAAAAAAAAAAAAYIJbG9jYWxob3N0MA8GA1UdEwEB/wQFMAMB
Af8wHQYDVR0OBBYEFPtB2gge4g2XQjZWK1vwDT/papV8MAoGCCqGSM49BAMCA0gA
MEUCIGN9o08uBzpRyWMp0kPJtjSk64I2Jwcwyi0oRO3Yq3K/AiEAtVqWz+qg94fH
3Ul62q80G5H/GaYlvtMu/kM4vBxcGqs=
-----END CERTIFICATE-----
)";

// A throwaway key that exists only so tests can serve HTTPS on loopback; it protects nothing.
const char privateKeyPem[] = R"(-----BEGIN PRIVATE KEY-----
MIGHAgEAMBMGByqGSM49AgEGCCqGSM49AwEHBG0wawIBAQQgfgvqZ8U5QvHQUuso
eSW6RRfM1U75lbvACwPtRZ6l1syhRANCAAQ9GywqM2xfr8tWqzs4MTaHvilhOI39
Gxk2qapK6yw+5/DKI0yMgncwTl/hmeLOKiRsc/VBGJW6avIvGiQfePWh
-----END PRIVATE KEY-----
)";

quint64 mix(quint64 x)
{
    // splitmix64: every 8-byte word differs, so a dropped, repeated or shifted block shows.
    x += 0x9e3779b97f4a7c15ULL;
    x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ULL;
    x = (x ^ (x >> 27)) * 0x94d049bb133111ebULL;
    return x ^ (x >> 31);
}

QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 200: return "OK";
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
    case 206: return "Partial Content";
    case 416: return "Range Not Satisfiable";
    case 500: return "Internal Server Error";
    case 502: return "Bad Gateway";
    case 503: return "Service Unavailable";
    default: return "Status";
    }
}

QByteArray htmlPage(const QByteArray& title, const QByteArray& bodyHtml)
{
    return "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>" + title + "</title></head>\n<body>"
        + bodyHtml + "</body></html>\n";
}

} // namespace

HttpResponse HttpResponse::content(QByteArray body, QByteArray contentType)
{
    HttpResponse response;
    response.body = std::move(body);
    response.headers.append({"Content-Type", std::move(contentType)});
    return response;
}

HttpResponse HttpResponse::generated(qint64 length, QByteArray contentType)
{
    HttpResponse response;
    response.patternLength = length;
    response.headers.append({"Content-Type", std::move(contentType)});
    return response;
}

HttpResponse HttpResponse::redirect(QByteArray location, int status)
{
    HttpResponse response = content("<html><body>Moved</body></html>\n", "text/html");
    response.status = status;
    response.headers.append({"Location", std::move(location)});
    return response;
}

HttpResponse HttpResponse::error(int status)
{
    HttpResponse response = content(htmlPage(QByteArray::number(status), "<h1>Error " + QByteArray::number(status)
                                                                              + " " + reasonPhrase(status) + "</h1>"),
                                    "text/html; charset=utf-8");
    response.status = status;
    return response;
}

HttpResponse HttpResponse::resumable(const HttpRequest& request, qint64 length, const QByteArray& etag,
                                     const QByteArray& lastModified, int version)
{
    // Another version is other bytes: the pattern far along, where no test file reaches.
    const qint64 base = qint64(version - 1) << 40;
    HttpResponse response = generated(length);
    response.patternOffset = base;
    if (!etag.isEmpty())
        response.withHeader("ETag", etag);
    if (!lastModified.isEmpty())
        response.withHeader("Last-Modified", lastModified);
    response.withHeader("Accept-Ranges", "bytes");
    const QByteArray range = request.headers.value("range");
    if (!range.startsWith("bytes=") || !range.endsWith('-'))
        return response;
    const QByteArray ifRange = request.headers.value("if-range");
    if (!ifRange.isEmpty() && ifRange != etag && ifRange != lastModified)
        return response;
    bool ok = false;
    const qint64 first = range.mid(6, range.size() - 7).toLongLong(&ok);
    if (!ok)
        return response;
    if (first >= length) {
        HttpResponse refused = error(416);
        refused.withHeader("Content-Range", "bytes */" + QByteArray::number(length));
        return refused;
    }
    response.status = 206;
    response.patternOffset = base + first;
    response.patternLength = length - first;
    response.withHeader("Content-Range", "bytes " + QByteArray::number(first) + '-' + QByteArray::number(length - 1) +
                                             '/' + QByteArray::number(length));
    return response;
}

HttpResponse& HttpResponse::withHeader(QByteArray name, QByteArray value)
{
    headers.append({std::move(name), std::move(value)});
    return *this;
}

qint64 HttpResponse::bodyLength() const
{
    return patternLength >= 0 ? patternLength : body.size();
}

QByteArray HttpResponse::bodyBytes(qint64 offset, qint64 length) const
{
    if (patternLength >= 0)
        return LoopbackHttpServer::pattern(patternOffset + offset, length);
    return body.mid(offset, length);
}

// One accepted connection: reads one request, answers it as its response says, then closes.
class HttpConnection : public QObject
{
public:
    HttpConnection(QTcpSocket* socket, LoopbackHttpServer* server)
        : QObject(server)
        , m_socket(socket)
        , m_server(server)
    {
        socket->setParent(this);
        // Without it, Nagle's algorithm and the peer's delayed ACK stall every write that ends
        // in a partial segment for 40 ms, and a large body crawls.
        socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        connect(socket, &QTcpSocket::readyRead, this, &HttpConnection::readRequest);
        connect(socket, &QTcpSocket::disconnected, this, &QObject::deleteLater);
        connect(socket, &QTcpSocket::bytesWritten, this, [this] {
            if (m_streaming)
                pump();
        });
        m_chunkTimer.callOnTimeout(this, &HttpConnection::sendChunk);
        readRequest();
    }

    ~HttpConnection() override { account(m_socket->bytesToWrite()); }

private:
    void write(const QByteArray& bytes)
    {
        m_socket->write(bytes);
        m_queued += bytes.size();
    }

    // What went to the kernel, once: everything queued but what Qt still held when the socket
    // ended. A client that leaves early may make this a little high, never low.
    void account(qint64 unsent)
    {
        if (m_accounted || !m_server)
            return;
        m_accounted = true;
        m_server->m_bytesSent += m_queued - unsent;
    }

    void readRequest()
    {
        m_input += m_socket->readAll();
        if (m_answered || !m_server)
            return;
        const qsizetype headEnd = m_input.indexOf("\r\n\r\n");
        if (headEnd < 0) {
            if (m_input.size() > maxRequestHeadBytes)
                m_socket->abort();
            return;
        }
        const QList<QByteArray> lines = m_input.left(headEnd).split('\n');
        HttpRequest request;
        const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
        request.method = requestLine.value(0);
        request.target = requestLine.value(1);
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const QByteArray line = lines[i].trimmed();
            const qsizetype colon = line.indexOf(':');
            if (colon > 0)
                request.headers.insert(line.left(colon).trimmed().toLower(), line.mid(colon + 1).trimmed());
        }
        const qint64 requestBody = request.headers.value("content-length").toLongLong();
        if (m_input.size() < headEnd + 4 + requestBody)
            return;
        const QUrl target = request.target.startsWith('/')
            ? QUrl(QStringLiteral("http://loopback") + QString::fromLatin1(request.target))
            : QUrl(QString::fromLatin1(request.target));
        request.path = target.path(QUrl::FullyEncoded);
        request.query = QUrlQuery(target.query(QUrl::FullyEncoded));
        m_answered = true;
        answer(m_server->respond(request), request.method == "HEAD");
    }

    void answer(const HttpResponse& response, bool headOnly)
    {
        m_response = response;
        if (response.ending == HttpResponse::Ending::Silent)
            return;
        QByteArray head = "HTTP/1.1 " + QByteArray::number(response.status) + ' ' + reasonPhrase(response.status)
            + "\r\n";
        for (const auto& [name, value] : response.headers)
            head += name + ": " + value + "\r\n";
        if (response.announceLength) {
            const qint64 announced = response.announcedLength >= 0 ? response.announcedLength : response.bodyLength();
            head += "Content-Length: " + QByteArray::number(announced) + "\r\n";
        }
        head += "Connection: close\r\n\r\n";
        write(head);
        if (headOnly) {
            m_socket->disconnectFromHost();
            return;
        }
        m_limit = response.ending == HttpResponse::Ending::Complete
            ? response.bodyLength()
            : std::min(response.endingAfter, response.bodyLength());
        if (response.chunkBytes > 0) {
            m_chunkTimer.start(response.chunkInterval);
            sendChunk();
        } else {
            m_streaming = true;
            pump();
        }
    }

    void pump()
    {
        while (m_sent < m_limit && m_socket->bytesToWrite() < writeHighWater) {
            const qint64 count = std::min(writeChunkBytes, m_limit - m_sent);
            write(m_response.bodyBytes(m_sent, count));
            m_sent += count;
        }
        if (m_sent >= m_limit)
            finishBody();
    }

    void sendChunk()
    {
        const qint64 count = std::min<qint64>(m_response.chunkBytes, m_limit - m_sent);
        if (count > 0) {
            write(m_response.bodyBytes(m_sent, count));
            m_sent += count;
        }
        if (m_sent >= m_limit) {
            m_chunkTimer.stop();
            finishBody();
        }
    }

    void finishBody()
    {
        if (m_finished)
            return;
        m_finished = true;
        m_streaming = false;
        switch (m_response.ending) {
        case HttpResponse::Ending::Complete:
        case HttpResponse::Ending::Close:
            m_socket->disconnectFromHost(); // sends what is buffered first
            break;
        case HttpResponse::Ending::Reset:
            m_socket->flush();
            QTimer::singleShot(resetDelay, this, [this] {
                // A zero linger makes close() send RST instead of FIN.
                const linger abortive{1, 0};
                ::setsockopt(int(m_socket->socketDescriptor()), SOL_SOCKET, SO_LINGER, &abortive, sizeof abortive);
                account(m_socket->bytesToWrite());
                m_socket->abort();
                deleteLater();
            });
            break;
        case HttpResponse::Ending::Stall:
        case HttpResponse::Ending::Silent:
            break;
        }
    }

    QTcpSocket* m_socket;
    QPointer<LoopbackHttpServer> m_server;
    QByteArray m_input;
    bool m_answered = false;
    bool m_streaming = false;
    bool m_finished = false;
    HttpResponse m_response;
    qint64 m_sent = 0;
    qint64 m_limit = 0;
    qint64 m_queued = 0;
    bool m_accounted = false;
    QTimer m_chunkTimer;
};

LoopbackHttpServer::LoopbackHttpServer(QObject* parent)
    : QObject(parent)
{
}

LoopbackHttpServer::~LoopbackHttpServer()
{
    for (const QPointer<QObject>& connection : std::as_const(m_connections))
        delete connection.data();
}

bool LoopbackHttpServer::listen(const QHostAddress& address)
{
    delete m_server;
    m_server = new QTcpServer(this);
    m_tls = false;
    m_address = address;
    connect(m_server, &QTcpServer::pendingConnectionAvailable, this, &LoopbackHttpServer::acceptPending);
    return m_server->listen(address, 0);
}

bool LoopbackHttpServer::listenTls(const QSslConfiguration& configuration, const QHostAddress& address)
{
    delete m_server;
    auto* server = new QSslServer(this);
    server->setSslConfiguration(configuration);
    m_server = server;
    m_tls = true;
    m_address = address;
    connect(m_server, &QTcpServer::pendingConnectionAvailable, this, &LoopbackHttpServer::acceptPending);
    return m_server->listen(address, 0);
}

void LoopbackHttpServer::stopListening()
{
    if (m_server && m_server->isListening()) {
        m_stoppedPort = m_server->serverPort();
        m_server->close();
    }
}

bool LoopbackHttpServer::listenAgain()
{
    return m_server && (m_server->isListening() || m_server->listen(m_address, m_stoppedPort));
}

quint16 LoopbackHttpServer::port() const
{
    return m_server ? m_server->serverPort() : 0;
}

QUrl LoopbackHttpServer::url(const QString& pathAndQuery) const
{
    QString host = m_address.toString();
    if (m_address.protocol() == QAbstractSocket::IPv6Protocol)
        host = u'[' + host + u']';
    return QUrl(QStringLiteral("%1://%2:%3%4")
                    .arg(m_tls ? QStringLiteral("https") : QStringLiteral("http"), host)
                    .arg(port())
                    .arg(pathAndQuery));
}

void LoopbackHttpServer::serve(const QString& path, const HttpResponse& response)
{
    m_exact.insert(path, [response](const HttpRequest&) { return response; });
}

void LoopbackHttpServer::handle(const QString& path, Handler handler)
{
    m_exact.insert(path, std::move(handler));
}

void LoopbackHttpServer::handlePrefix(const QString& prefix, Handler handler)
{
    m_prefixes.insert(prefix, std::move(handler));
}

int LoopbackHttpServer::requestCount(const QString& path) const
{
    return int(std::count_if(m_requests.cbegin(), m_requests.cend(),
                             [&path](const HttpRequest& request) { return request.path == path; }));
}

int LoopbackHttpServer::targetCount(const QByteArray& target) const
{
    return int(std::count_if(m_requests.cbegin(), m_requests.cend(),
                             [&target](const HttpRequest& request) { return request.target == target; }));
}

int LoopbackHttpServer::openConnections() const
{
    return int(std::count_if(m_connections.cbegin(), m_connections.cend(),
                             [](const QPointer<QObject>& connection) { return !connection.isNull(); }));
}

QByteArray LoopbackHttpServer::pattern(qint64 offset, qint64 length)
{
    QByteArray bytes(length, Qt::Uninitialized);
    char* out = bytes.data();
    qint64 position = offset;
    const qint64 end = offset + length;
    while (position < end) {
        const quint64 word = mix(quint64(position) >> 3);
        const int first = int(position & 7);
        const int count = int(std::min<qint64>(8 - first, end - position));
        for (int k = 0; k < count; ++k)
            *out++ = char(word >> ((first + k) * 8));
        position += count;
    }
    return bytes;
}

QSslCertificate LoopbackHttpServer::testCertificate()
{
    return QSslCertificate(QByteArray(certificatePem), QSsl::Pem);
}

QSslConfiguration LoopbackHttpServer::testTlsConfiguration()
{
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.setLocalCertificate(testCertificate());
    configuration.setPrivateKey(QSslKey(QByteArray(privateKeyPem), QSsl::Ec, QSsl::Pem));
    configuration.setPeerVerifyMode(QSslSocket::VerifyNone);
    return configuration;
}

void LoopbackHttpServer::acceptPending()
{
    m_connections.removeAll(QPointer<QObject>());
    while (QTcpSocket* socket = m_server->nextPendingConnection())
        m_connections.append(new HttpConnection(socket, this));
}

HttpResponse LoopbackHttpServer::respond(const HttpRequest& request)
{
    m_requests.append(request);
    if (const auto exact = m_exact.constFind(request.path); exact != m_exact.constEnd())
        return (*exact)(request);
    const Handler* best = nullptr;
    qsizetype bestLength = -1;
    for (auto it = m_prefixes.cbegin(); it != m_prefixes.cend(); ++it) {
        if (request.path.startsWith(it.key()) && it.key().size() > bestLength) {
            best = &it.value();
            bestLength = it.key().size();
        }
    }
    return best ? (*best)(request) : HttpResponse::error(404);
}

void LoopbackHttpServer::addStandardRoutes()
{
    serve(QStringLiteral("/files/report.pdf"), HttpResponse::content("%PDF-1.4\n" + pattern(0, 2048), "application/pdf"));
    serve(QStringLiteral("/files/"),
          HttpResponse::content(htmlPage("Index of /files/", "<a href=\"report.pdf\">report.pdf</a>\n"
                                                             "<a href=\"readme\">readme</a>\n"),
                                "text/html; charset=utf-8"));
    serve(QStringLiteral("/files/readme"), HttpResponse::content("Read me first.\n", "text/plain"));
    serve(QStringLiteral("/get"), HttpResponse::content(pattern(0, 512), "application/zip"));
    serve(QStringLiteral("/attachment"),
          HttpResponse::content("attached\n", "text/plain")
              .withHeader("Content-Disposition",
                          "attachment; filename=\"plain.txt\"; filename*=UTF-8''r%C3%A9sum%C3%A9.txt"));

    handlePrefix(QStringLiteral("/redirect/"), [this](const HttpRequest& request) {
        bool ok = false;
        const int remaining = request.path.mid(int(qstrlen("/redirect/"))).toInt(&ok);
        if (!ok || remaining < 0)
            return HttpResponse::error(404);
        if (remaining == 0)
            return HttpResponse::content("arrived\n", "text/plain");
        const QString next = QStringLiteral("/redirect/%1").arg(remaining - 1);
        const bool absolute = request.query.queryItemValue(QStringLiteral("absolute")) == QLatin1String("1");
        return HttpResponse::redirect(absolute ? url(next + QStringLiteral("?absolute=1")).toEncoded()
                                               : next.toLatin1());
    });
    serve(QStringLiteral("/loop/a"), HttpResponse::redirect("/loop/b"));
    serve(QStringLiteral("/loop/b"), HttpResponse::redirect("/loop/a"));
    handlePrefix(QStringLiteral("/status/"), [](const HttpRequest& request) {
        bool ok = false;
        const int status = request.path.mid(int(qstrlen("/status/"))).toInt(&ok);
        return HttpResponse::error(ok && status >= 100 && status <= 999 ? status : 404);
    });

    HttpResponse reset = HttpResponse::generated(65536);
    reset.ending = HttpResponse::Ending::Reset;
    reset.endingAfter = 16384;
    serve(QStringLiteral("/reset"), reset);

    HttpResponse shortBody = HttpResponse::generated(4096);
    shortBody.ending = HttpResponse::Ending::Close;
    shortBody.endingAfter = 1000;
    serve(QStringLiteral("/short"), shortBody);

    handle(QStringLiteral("/slow"), [](const HttpRequest& request) {
        const auto number = [&request](const char* name, int fallback) {
            bool ok = false;
            const int value = request.query.queryItemValue(QLatin1String(name)).toInt(&ok);
            return ok && value > 0 ? value : fallback;
        };
        HttpResponse response = HttpResponse::generated(qint64(number("chunks", 20)) * number("bytes", 1024));
        response.chunkBytes = number("bytes", 1024);
        response.chunkInterval = std::chrono::milliseconds(number("interval", 50));
        return response;
    });

    HttpResponse stall = HttpResponse::generated(1000);
    stall.ending = HttpResponse::Ending::Stall;
    stall.endingAfter = 100;
    serve(QStringLiteral("/stall"), stall);

    HttpResponse silent;
    silent.ending = HttpResponse::Ending::Silent;
    serve(QStringLiteral("/hang"), silent);

    handlePrefix(QStringLiteral("/generated/"), [](const HttpRequest& request) {
        bool ok = false;
        const qint64 length = request.path.mid(int(qstrlen("/generated/"))).toLongLong(&ok);
        return ok && length >= 0 ? HttpResponse::generated(length) : HttpResponse::error(404);
    });

    handlePrefix(QStringLiteral("/resumable/"), [this](const HttpRequest& request) {
        bool ok = false;
        // Anything after the length is a name for the file: /resumable/<length>/<name>.
        const qint64 length = request.path.mid(int(qstrlen("/resumable/"))).section(u'/', 0, 0).toLongLong(&ok);
        if (!ok || length < 0)
            return HttpResponse::error(404);
        const auto number = [&request](const char* name) {
            return request.query.queryItemValue(QLatin1String(name)).toLongLong();
        };
        const int earlier = targetCount(request.target) - 1; // this request is already recorded
        const bool hasRange = request.headers.contains("range");
        if (earlier < number("unavailable")) {
            HttpResponse busy = HttpResponse::error(503);
            const QString retryAfter = request.query.queryItemValue(QStringLiteral("retryAfter"));
            if (!retryAfter.isEmpty())
                busy.withHeader("Retry-After", retryAfter.toLatin1());
            return busy;
        }
        const QString validator = request.query.queryItemValue(QStringLiteral("validator"));
        const int version = number("change") && earlier > 0 ? 2 : 1;
        const QByteArray etag = validator.isEmpty() || validator == QLatin1String("etag")
                                    ? "\"v" + QByteArray::number(version) + '"'
                                    : QByteArray();
        const QByteArray modified =
            validator == QLatin1String("modified")
                ? (version == 1 ? "Mon, 07 Dec 2026 10:00:00 GMT" : "Mon, 07 Dec 2026 11:00:00 GMT")
                : QByteArray();
        if (hasRange && number("refuse416")) {
            HttpResponse refused = HttpResponse::error(416);
            refused.withHeader("Content-Range", "bytes */" + QByteArray::number(length));
            return refused;
        }
        HttpRequest asked = request;
        if (number("ignoreRange"))
            asked.headers.remove("range");
        HttpResponse response = HttpResponse::resumable(asked, length, etag, modified, version);
        if (hasRange && number("wrongRange") && response.status == 206) {
            response = HttpResponse::resumable(HttpRequest{}, length, etag, modified, version);
            response.status = 206;
            response.withHeader("Content-Range",
                                "bytes 0-" + QByteArray::number(length - 1) + '/' + QByteArray::number(length));
        }
        if (earlier == 0 && number("resetFirst") > 0) {
            response.ending = HttpResponse::Ending::Reset;
            response.endingAfter = number("resetFirst");
        } else if (earlier == 0 && number("closeFirst") > 0) {
            response.ending = HttpResponse::Ending::Close;
            response.endingAfter = number("closeFirst");
        } else if (number("resetEvery") > 0) {
            response.ending = HttpResponse::Ending::Reset;
            response.endingAfter = number("resetEvery");
        }
        return response;
    });

    serve(QStringLiteral("/pages/index.html"),
          HttpResponse::content(htmlPage("Loopback index", "<h1>Index</h1>\n<p><a id=\"next\" href=\"second.html\">"
                                                           "Second page</a></p>\n"),
                                "text/html; charset=utf-8"));
    serve(QStringLiteral("/pages/second.html"),
          HttpResponse::content(htmlPage("Loopback second", "<h1>Second</h1>\n<p><a id=\"back\" href=\"index.html\">"
                                                            "Index</a></p>\n"),
                                "text/html; charset=utf-8"));
}

} // namespace tarnwick::test
