#pragma once

#include "testenvironment.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QQueue>
#include <QSslCertificate>
#include <QString>
#include <QUrl>
#include <functional>

class QTcpServer;
class QTcpSocket;

// One request as the server received it.
struct RecordedRequest
{
    QByteArray method;
    QByteArray target;                            // as sent: path and query, still encoded
    QString path;                                 // decoded
    QList<QPair<QString, QString>> queryItems;    // decoded, in the order sent
    QList<QPair<QByteArray, QByteArray>> headers; // in the order sent
    QByteArray body;

    // The first header of that name (case-insensitive), empty when absent.
    QByteArray header(const QByteArray& name) const;
    bool hasHeader(const QByteArray& name) const;
    QString queryItem(const QString& key) const;
};

// What the server does with the next request.
struct ScriptedReply
{
    enum class Mode
    {
        Answer,     // send status, headers and body, then close the connection
        NoAnswer,   // keep the connection open and never answer (a service that hangs)
        Disconnect, // close the connection without answering
        Reset,      // drop the connection with a TCP reset, without answering
        Trickle,    // send status and headers, then the body a few bytes at a time, never ending
    };

    Mode mode = Mode::Answer;
    int status = 200;
    QByteArray contentType = "application/json";
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;
    int delayMs = 0; // wait this long before acting
    // Answer: a body length announced in place of the real one (-1: the real one); a longer one
    // leaves the reply unfinished with the connection open. Trickle: the pause between pieces.
    qsizetype announcedLength = -1;
    bool sendLength = true; // false: no Content-Length, the body ends when the connection does
    int trickleIntervalMs = 50;

    static ScriptedReply json(const QByteArray& body, int status = 200);
    static ScriptedReply text(const QByteArray& body, int status = 200);
    static ScriptedReply noAnswer();
    static ScriptedReply disconnect();
    static ScriptedReply reset();
    // Headers and the first part of the body, then silence on an open connection.
    static ScriptedReply stalled(const QByteArray& firstPart, qsizetype announcedLength);
    static ScriptedReply trickle(int intervalMs = 50);
};

// A small HTTP/1.1 server on 127.0.0.1 for network tests. It records every request and answers
// from a queue of scripted replies (or a handler, when one is set). A request that finds neither
// gets status 500 with a body naming it, so a missing script shows up as a failure. In TLS mode
// it serves the built-in test certificate, which a test makes trusted with
// trustTestCertificate().
class FakeHttpServer : public QObject
{
    Q_OBJECT

public:
    enum class Transport
    {
        Plain,
        Tls,
    };
    using Handler = std::function<ScriptedReply(const RecordedRequest&)>;

    explicit FakeHttpServer(Transport transport = Transport::Plain, QObject* parent = nullptr);
    ~FakeHttpServer() override;

    // Listens on 127.0.0.1 on a free port.
    bool start();
    // "http://127.0.0.1:<port>" or "https://127.0.0.1:<port>".
    QUrl baseUrl() const;

    FakeHttpServer& enqueue(const ScriptedReply& reply);
    void setHandler(Handler handler);
    int queuedReplies() const { return script_.size(); }

    const QList<RecordedRequest>& requests() const { return requests_; }
    // Runs the event loop until at least count requests have arrived (or the timeout passes).
    bool waitForRequests(int count, int timeoutMs = 5000);

    static QSslCertificate testCertificate();
    // Adds the test certificate to the CA list of the default TLS configuration, which every
    // network request made afterwards starts from.
    static void trustTestCertificate();

signals:
    void requestReceived(int index);

private:
    void onNewConnection();
    void onReadyRead(QTcpSocket* socket);
    void handle(QTcpSocket* socket, const RecordedRequest& request);
    void act(QTcpSocket* socket, const ScriptedReply& reply);
    void trickleOn(QTcpSocket* socket, int intervalMs);

    Transport transport_;
    QTcpServer* server_ = nullptr;
    QHash<QTcpSocket*, QByteArray> buffers_;
    QList<QPointer<QTcpSocket>> sockets_;
    QQueue<ScriptedReply> script_;
    Handler handler_;
    QList<RecordedRequest> requests_;
};

// Wine's Schannel cannot be a TLS server (CertFindChainInStore, which Qt needs to present a
// certificate, is a stub there), so the HTTPS cases are skipped in Wine; on Windows they run.
#define SKIP_WITHOUT_TLS_SERVER()                                                                  \
    do {                                                                                           \
        if (runningUnderWine())                                                                    \
            QSKIP("Wine: its Schannel cannot serve TLS, so the test server cannot speak HTTPS");   \
    } while (false)
