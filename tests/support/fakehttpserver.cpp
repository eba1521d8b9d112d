#include "fakehttpserver.h"

#include <QDeadlineTimer>
#include <QHostAddress>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>
#include <QUrlQuery>
#include <utility>

#ifdef _WIN32
#include <winsock2.h>
#else
#include <sys/socket.h>
#endif

namespace {

// A self-signed certificate for 127.0.0.1 and localhost, valid 2000-2199, with its P-256 key.
// Made with openssl (req -new, then ca -selfsign with CA:TRUE, serverAuth and the two names).
const char kCertificatePem[] = R"(-----BEGIN CERTIFICATE-----
MIIBozCCAUigAwIBAgIBATAKBggqhkjOPQQDAjAfMR0wGwYDVQQDDBRUYXJud2lj
ayB0ZXN0IHNlcnZlcjAgFw0wMDAxMDEwMDAwMDBaGA8yMTk5MTIzMTIzNTk1OVow
HzEdMBsGA1UEAwwUVGFybndpY2sgdGVzdCBzZXJ2ZXIwWTATBgcqhkjOPQIBBggq
hkjOPQMBBwNCAAQKvYH+od1R+OInuwV4GAkW68BMS6JqhqaUAg8V4cH5p+JosYFw
ot2/YkyV1aBHqfYBY3edGXdZH1XiccSP1oQ0o3MwcTAPBgNVHRMBAf8EBTADAQH/
MA4GA1UdDwEB/wQEAwIChDATBgNVHSUEDDAKBggrBgEFBQcDATAaBgNVHREEEzAR
hwR/AAABgglsb2NhbGhvc3QwHQYDVR0OBBYEFK7HCKdh5G5VqitXJIMH0okOfubv
MAoGCCqGSM49BAMCA0kAMEYCIQCttBDdDv6hXvVzM7tm4CWQCWAlmnsgTU9DR28o
tUTV9gIhAIaoE0rsxcskFp1gFF80Qj7E0ydsIFCwgXsb9EU4og1e
-----END CERTIFICATE-----
)";

const char kPrivateKeyPem[] = R"(-----BEGIN PRIVATE KEY-----
MIGHAgEAMBMGByqGSM49AgEGCCqGSM49AwEHBG0wawIBAQQgn7/nlVCjH2ThVEkt
aUMhTqQ9/Y8imjZSqU0zt2AFyFyhRANCAAQKvYH+od1R+OInuwV4GAkW68BMS6Jq
hqaUAg8V4cH5p+JosYFwot2/YkyV1aBHqfYBY3edGXdZH1XiccSP1oQ0
-----END PRIVATE KEY-----
)";

// Hands every accepted connection over as a QSslSocket that starts the server side of TLS.
class TlsServer : public QTcpServer
{
public:
    using QTcpServer::QTcpServer;

protected:
    void incomingConnection(qintptr descriptor) override
    {
        auto* socket = new QSslSocket(this);
        if (!socket->setSocketDescriptor(descriptor)) {
            delete socket;
            return;
        }
        QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
        configuration.setLocalCertificate(FakeHttpServer::testCertificate());
        configuration.setPrivateKey(QSslKey(QByteArray(kPrivateKeyPem), QSsl::Ec));
        configuration.setPeerVerifyMode(QSslSocket::VerifyNone);
        socket->setSslConfiguration(configuration);
        addPendingConnection(socket);
        socket->startServerEncryption();
    }
};

QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 400:
        return "Bad Request";
    case 401:
        return "Unauthorized";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 429:
        return "Too Many Requests";
    case 500:
        return "Internal Server Error";
    case 503:
        return "Service Unavailable";
    default:
        return "Status";
    }
}

// Parses one complete request from the front of buffer and removes it; false while incomplete.
bool takeRequest(QByteArray& buffer, RecordedRequest& request)
{
    const int headerEnd = buffer.indexOf("\r\n\r\n");
    if (headerEnd < 0) {
        return false;
    }
    const QList<QByteArray> lines = buffer.left(headerEnd).split('\n');
    const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
    RecordedRequest parsed;
    parsed.method = requestLine.value(0);
    parsed.target = requestLine.value(1);
    qsizetype contentLength = 0;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines.at(i).trimmed();
        const int colon = line.indexOf(':');
        if (colon <= 0) {
            continue;
        }
        const QByteArray name = line.left(colon).trimmed();
        const QByteArray value = line.mid(colon + 1).trimmed();
        parsed.headers.append({name, value});
        if (name.compare("Content-Length", Qt::CaseInsensitive) == 0) {
            contentLength = value.toLongLong();
        }
    }
    const qsizetype bodyStart = headerEnd + 4;
    if (buffer.size() < bodyStart + contentLength) {
        return false;
    }
    parsed.body = buffer.mid(bodyStart, contentLength);
    buffer.remove(0, bodyStart + contentLength);

    const QUrl url = QUrl::fromEncoded("http://127.0.0.1" + parsed.target);
    parsed.path = url.path(QUrl::FullyDecoded);
    parsed.queryItems = QUrlQuery(url).queryItems(QUrl::FullyDecoded);
    request = std::move(parsed);
    return true;
}

} // namespace

QByteArray RecordedRequest::header(const QByteArray& name) const
{
    for (const auto& [key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0) {
            return value;
        }
    }
    return {};
}

bool RecordedRequest::hasHeader(const QByteArray& name) const
{
    for (const auto& entry : headers) {
        if (entry.first.compare(name, Qt::CaseInsensitive) == 0) {
            return true;
        }
    }
    return false;
}

QString RecordedRequest::queryItem(const QString& key) const
{
    for (const auto& [itemKey, value] : queryItems) {
        if (itemKey == key) {
            return value;
        }
    }
    return {};
}

ScriptedReply ScriptedReply::json(const QByteArray& body, int status)
{
    ScriptedReply reply;
    reply.status = status;
    reply.body = body;
    return reply;
}

ScriptedReply ScriptedReply::text(const QByteArray& body, int status)
{
    ScriptedReply reply = json(body, status);
    reply.contentType = "text/plain; charset=utf-8";
    return reply;
}

ScriptedReply ScriptedReply::noAnswer()
{
    ScriptedReply reply;
    reply.mode = Mode::NoAnswer;
    return reply;
}

ScriptedReply ScriptedReply::disconnect()
{
    ScriptedReply reply;
    reply.mode = Mode::Disconnect;
    return reply;
}

ScriptedReply ScriptedReply::reset()
{
    ScriptedReply reply;
    reply.mode = Mode::Reset;
    return reply;
}

ScriptedReply ScriptedReply::stalled(const QByteArray& firstPart, qsizetype announcedLength)
{
    ScriptedReply reply = json(firstPart);
    reply.announcedLength = announcedLength;
    return reply;
}

ScriptedReply ScriptedReply::trickle(int intervalMs)
{
    ScriptedReply reply;
    reply.mode = Mode::Trickle;
    reply.trickleIntervalMs = intervalMs;
    return reply;
}

FakeHttpServer::FakeHttpServer(Transport transport, QObject* parent)
    : QObject(parent), transport_(transport)
{
    server_ = transport == Transport::Tls ? new TlsServer(this) : new QTcpServer(this);
    connect(server_, &QTcpServer::newConnection, this, &FakeHttpServer::onNewConnection);
}

FakeHttpServer::~FakeHttpServer()
{
    for (const QPointer<QTcpSocket>& socket : std::as_const(sockets_)) {
        if (socket) {
            socket->disconnect(this);
            socket->abort();
        }
    }
}

bool FakeHttpServer::start()
{
    return server_->listen(QHostAddress::LocalHost, 0);
}

QUrl FakeHttpServer::baseUrl() const
{
    QUrl url;
    url.setScheme(transport_ == Transport::Tls ? QStringLiteral("https") : QStringLiteral("http"));
    url.setHost(QStringLiteral("127.0.0.1"));
    url.setPort(server_->serverPort());
    return url;
}

FakeHttpServer& FakeHttpServer::enqueue(const ScriptedReply& reply)
{
    script_.enqueue(reply);
    return *this;
}

void FakeHttpServer::setHandler(Handler handler)
{
    handler_ = std::move(handler);
}

bool FakeHttpServer::waitForRequests(int count, int timeoutMs)
{
    return QTest::qWaitFor([&] { return requests_.size() >= count; }, timeoutMs);
}

QSslCertificate FakeHttpServer::testCertificate()
{
    return QSslCertificate(QByteArray(kCertificatePem), QSsl::Pem);
}

void FakeHttpServer::trustTestCertificate()
{
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    if (!configuration.caCertificates().contains(testCertificate())) {
        configuration.addCaCertificate(testCertificate());
        QSslConfiguration::setDefaultConfiguration(configuration);
    }
}

void FakeHttpServer::onNewConnection()
{
    while (QTcpSocket* socket = server_->nextPendingConnection()) {
        sockets_.append(socket);
        buffers_.insert(socket, {});
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            buffers_.remove(socket);
            socket->deleteLater();
        });
    }
}

void FakeHttpServer::onReadyRead(QTcpSocket* socket)
{
    QByteArray& buffer = buffers_[socket];
    buffer += socket->readAll();
    RecordedRequest request;
    while (takeRequest(buffer, request)) {
        handle(socket, request);
    }
}

void FakeHttpServer::handle(QTcpSocket* socket, const RecordedRequest& request)
{
    requests_.append(request);
    ScriptedReply reply;
    if (handler_) {
        reply = handler_(request);
    } else if (!script_.isEmpty()) {
        reply = script_.dequeue();
    } else {
        reply = ScriptedReply::text(
            "no reply scripted for " + request.method + ' ' + request.target, 500);
    }
    emit requestReceived(requests_.size() - 1);

    if (reply.delayMs > 0) {
        const QPointer<QTcpSocket> guarded(socket);
        QTimer::singleShot(reply.delayMs, this, [this, guarded, reply] {
            if (guarded) {
                act(guarded, reply);
            }
        });
    } else {
        act(socket, reply);
    }
}

void FakeHttpServer::act(QTcpSocket* socket, const ScriptedReply& reply)
{
    switch (reply.mode) {
    case ScriptedReply::Mode::NoAnswer:
        return;
    case ScriptedReply::Mode::Disconnect:
        socket->disconnectFromHost();
        return;
    case ScriptedReply::Mode::Reset: {
        // A zero linger time makes closing send a reset instead of an orderly end.
        struct linger immediate = {1, 0};
        ::setsockopt(socket->socketDescriptor(), SOL_SOCKET, SO_LINGER,
                     reinterpret_cast<const char*>(&immediate), sizeof immediate);
        socket->abort();
        return;
    }
    case ScriptedReply::Mode::Trickle:
        trickleOn(socket, reply.trickleIntervalMs);
        return;
    case ScriptedReply::Mode::Answer:
        break;
    }
    const qsizetype length = reply.announcedLength >= 0 ? reply.announcedLength : reply.body.size();
    QByteArray head =
        "HTTP/1.1 " + QByteArray::number(reply.status) + ' ' + reasonPhrase(reply.status) + "\r\n";
    head += "Content-Type: " + reply.contentType + "\r\n";
    if (reply.sendLength) {
        head += "Content-Length: " + QByteArray::number(length) + "\r\n";
    }
    for (const auto& [name, value] : reply.headers) {
        head += name + ": " + value + "\r\n";
    }
    head += "Connection: close\r\n\r\n";
    socket->write(head + reply.body);
    if (length <= reply.body.size()) {
        socket->disconnectFromHost();
    }
}

void FakeHttpServer::trickleOn(QTcpSocket* socket, int intervalMs)
{
    // No length: the body ends only when the connection does, which this side never closes.
    socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nConnection: close\r\n\r\n");
    auto* timer = new QTimer(socket);
    connect(timer, &QTimer::timeout, socket, [socket] { socket->write(" "); });
    timer->start(intervalMs);
}
