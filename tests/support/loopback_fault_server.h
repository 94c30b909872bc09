#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QUrl>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

class QSslCertificate;
class QTcpServer;
class QTcpSocket;

// One request as the fault server read it.
struct FaultServerRequest
{
    QByteArray method;
    QString target;                    // the path with its query, as sent
    QMap<QByteArray, QByteArray> headers{}; // names in lower case
    QByteArray body{};

    QString path() const { return target.section(QLatin1Char('?'), 0, 0); }
};

// How the server answers one request, and how it breaks the answer.
struct FaultAnswer
{
    enum class Framing {
        Length,  // "content-length"
        Chunked, // "transfer-encoding: chunked"
        Close,   // neither: the body ends when the connection closes
    };

    int status = 200;
    QList<std::pair<QByteArray, QByteArray>> headers;
    QByteArray body;
    Framing framing = Framing::Length;
    // Waits this long before the head.
    std::chrono::milliseconds headDelay{0};
    // Sends the head and this many bytes of the body, then closes the connection.
    std::optional<qsizetype> dropAfterBodyBytes;
    // Sends the head and this many bytes of the body, then stays silent.
    std::optional<qsizetype> stallAfterBodyBytes;
    // Sends the head, then the body (with "content-length") one byte at a
    // time this long apart, and then closes: never silent for long, slow as
    // a whole.
    std::optional<std::chrono::milliseconds> dripInterval;

    static FaultAnswer json(QByteArray body, int status = 200);
    // `status` with "location" `target` and nothing else.
    static FaultAnswer redirect(const QUrl &target, int status = 302);
};

// A scriptable HTTP/1.1 server on 127.0.0.1 (a free port; with TLS over the
// test certificate of tests/fixtures/tls) for network fault tests: every
// request is logged and answered as the handler says, one request per
// connection. It lives as long as this object, in the test's own event loop.
class LoopbackFaultServer : public QObject
{
public:
    enum class Security { Plain, Tls };
    using Handler = std::function<FaultAnswer(const FaultServerRequest &)>;

    explicit LoopbackFaultServer(Security security = Security::Plain, QObject *parent = nullptr);
    ~LoopbackFaultServer() override;

    // "http://127.0.0.1:<port>/" (or https).
    QUrl baseUrl() const;
    // The base URL with `path` (and query) in place of its path.
    QUrl url(const QString &path) const;

    void setHandler(Handler handler) { _handler = std::move(handler); }
    // Answers every request the same way.
    void answerAll(FaultAnswer answer);

    const QList<FaultServerRequest> &requests() const { return _requests; }

    // The certificate the TLS server presents; a client that trusts it (see
    // trustTestCertificate) reaches it over https.
    static QSslCertificate testCertificate();
    // Adds the test certificate to the process's default TLS configuration.
    static void trustTestCertificate();

private:
    void accept(QTcpSocket *socket);
    void readFrom(QTcpSocket *socket);
    void respond(QTcpSocket *socket, const FaultAnswer &answer);

    Security _security;
    std::unique_ptr<QTcpServer> _server;
    Handler _handler;
    QList<FaultServerRequest> _requests;
    QMap<QTcpSocket *, QByteArray> _pending;
};
