#include "support/loopback_fault_server.h"

#include <QFile>
#include <QHostAddress>
#include <QPointer>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <stdexcept>

namespace {

QByteArray fixture(const char *name)
{
    QFile file(QStringLiteral(PYRELLO_TEST_TLS_DIR "/") + QString::fromLatin1(name));
    if (!file.open(QIODevice::ReadOnly)) {
        throw std::runtime_error(std::string("missing TLS fixture ") + name);
    }
    return file.readAll();
}

QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 301:
        return "Moved Permanently";
    case 302:
        return "Found";
    case 307:
        return "Temporary Redirect";
    case 308:
        return "Permanent Redirect";
    default:
        return "Status";
    }
}

// Sizes are hexadecimal: 20 bytes become "10\r\n", 16 bytes, "\r\n", "4\r\n", 4 bytes, "\r\n" and
// the closing "0\r\n\r\n". An empty body yields the closing chunk alone. framedPrefix relies on
// the chunk size used here.
QByteArray chunked(const QByteArray &body)
{
    QByteArray framed;
    constexpr qsizetype chunk = 16;
    for (qsizetype offset = 0; offset < body.size(); offset += chunk) {
        const QByteArray part = body.mid(offset, chunk);
        framed += QByteArray::number(part.size(), 16) + "\r\n" + part + "\r\n";
    }
    return framed + "0\r\n\r\n";
}

// The framed body's first `count` bytes of payload, with the framing that
// goes before them (a chunked body cut inside a chunk).
QByteArray framedPrefix(const FaultAnswer &answer, qsizetype count)
{
    if (answer.framing != FaultAnswer::Framing::Chunked) {
        return answer.body.left(count);
    }
    const QByteArray whole = chunked(answer.body);
    // Each 16-byte chunk adds "10\r\n" before and "\r\n" after its payload.
    const qsizetype fullChunks = count / 16;
    // For a 40-byte body and a count of 20: one full chunk of 22 framed bytes, then 4 of size line
    // and 4 of payload, 30 in all. A rest of 0 adds no size line, so the cut falls between chunks.
    const qsizetype rest = count % 16;
    return whole.left(fullChunks * (16 + 6) + (rest > 0 ? 4 + rest : 0));
}

} // namespace

FaultAnswer FaultAnswer::json(QByteArray body, int status)
{
    FaultAnswer answer;
    answer.status = status;
    answer.headers.append({QByteArrayLiteral("content-type"), QByteArrayLiteral("application/json")});
    answer.body = std::move(body);
    return answer;
}

FaultAnswer FaultAnswer::redirect(const QUrl &target, int status)
{
    FaultAnswer answer;
    answer.status = status;
    answer.headers.append({QByteArrayLiteral("location"), target.toEncoded()});
    return answer;
}

LoopbackFaultServer::LoopbackFaultServer(Security security, QObject *parent)
    : QObject(parent)
    , _security(security)
{
    if (security == Security::Tls) {
        auto server = std::make_unique<QSslServer>();
        QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
        configuration.setLocalCertificate(testCertificate());
        configuration.setPrivateKey(QSslKey(fixture("loopback_key.pem"), QSsl::Ec));
        configuration.setPeerVerifyMode(QSslSocket::VerifyNone);
        server->setSslConfiguration(configuration);
        _server = std::move(server);
    } else {
        _server = std::make_unique<QTcpServer>();
    }
    QObject::connect(_server.get(), &QTcpServer::pendingConnectionAvailable, this, [this] {
        while (QTcpSocket *socket = _server->nextPendingConnection()) {
            accept(socket);
        }
    });
    // Port 0 lets the system pick a free port, which url() reads back. Connections are delivered
    // once the event loop runs, so the default answer set below is in place before the first.
    if (!_server->listen(QHostAddress::LocalHost, 0)) {
        throw std::runtime_error("the fault server could not listen");
    }
    answerAll(FaultAnswer::json("{}"));
}

LoopbackFaultServer::~LoopbackFaultServer()
{
    _server->close();
    // The connections go while the members they report to are still here.
    for (QTcpSocket *socket : findChildren<QTcpSocket *>(Qt::FindDirectChildrenOnly)) {
        // Deleting an open socket can emit disconnected, which would run the lambda that touches
        // _pending and schedules a second deletion.
        socket->disconnect(this);
        delete socket;
    }
}

QUrl LoopbackFaultServer::baseUrl() const
{
    return url(QStringLiteral("/"));
}

QUrl LoopbackFaultServer::url(const QString &path) const
{
    const QString scheme = _security == Security::Tls ? QStringLiteral("https") : QStringLiteral("http");
    // The path must begin with "/", since it follows the port directly. It is substituted last, so
    // sequences such as "%20" in it are not taken for placeholders.
    return QUrl(QStringLiteral("%1://127.0.0.1:%2%3").arg(scheme).arg(_server->serverPort()).arg(path));
}

void LoopbackFaultServer::answerAll(FaultAnswer answer)
{
    _handler = [answer](const FaultServerRequest &) { return answer; };
}

QSslCertificate LoopbackFaultServer::testCertificate()
{
    return QSslCertificate(fixture("loopback_cert.pem"));
}

void LoopbackFaultServer::trustTestCertificate()
{
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.addCaCertificate(testCertificate());
    // The configuration above is a copy, so it takes effect only when set back, for connections
    // that pick up the default afterwards.
    QSslConfiguration::setDefaultConfiguration(configuration);
}

void LoopbackFaultServer::accept(QTcpSocket *socket)
{
    // The socket arrives as a child of the TCP server; the destructor looks for it among the
    // children of this object.
    socket->setParent(this);
    _pending.insert(socket, {});
    QObject::connect(socket, &QTcpSocket::readyRead, this, [this, socket] { readFrom(socket); });
    QObject::connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
        _pending.remove(socket);
        socket->deleteLater();
    });
    // Bytes that came in before readyRead was connected might otherwise wait for a signal that a
    // small request never triggers again.
    readFrom(socket);
}

void LoopbackFaultServer::readFrom(QTcpSocket *socket)
{
    if (!_pending.contains(socket)) {
        return; // answered already
    }
    QByteArray &buffer = _pending[socket];
    buffer += socket->readAll();
    const qsizetype headEnd = buffer.indexOf("\r\n\r\n");
    if (headEnd < 0) {
        return;
    }
    FaultServerRequest request;
    const QList<QByteArray> lines = buffer.left(headEnd).split('\n');
    const QList<QByteArray> start = lines.first().trimmed().split(' ');
    request.method = start.value(0);
    request.target = QString::fromLatin1(start.value(1));
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const qsizetype colon = lines[i].indexOf(':');
        if (colon > 0) {
            request.headers.insert(lines[i].left(colon).trimmed().toLower(), lines[i].mid(colon + 1).trimmed());
        }
    }
    const qsizetype length = request.headers.value("content-length", "0").toLongLong();
    // The 4 is the blank line's separator: with headEnd at 100 and a length of 5, the request is
    // complete at 109 bytes. A missing or unparsable length counts as 0.
    if (buffer.size() - headEnd - 4 < length) {
        return; // the body is still arriving
    }
    request.body = buffer.mid(headEnd + 4, length);
    // The buffer reference points into this entry and dangles from here on, so the body is copied
    // out first.
    _pending.remove(socket);
    _requests.append(request);
    const FaultAnswer answer = _handler(request);
    QPointer<QTcpSocket> guarded(socket);
    // Even a delay of 0 goes through the event loop. With the socket as context, the timer is
    // dropped if the socket is deleted first.
    QTimer::singleShot(answer.headDelay, socket, [this, guarded, answer] {
        if (guarded) {
            respond(guarded, answer);
        }
    });
}

void LoopbackFaultServer::respond(QTcpSocket *socket, const FaultAnswer &answer)
{
    QByteArray head = "HTTP/1.1 " + QByteArray::number(answer.status) + ' ' + reasonPhrase(answer.status) + "\r\n";
    for (const auto &[name, value] : answer.headers) {
        head += name + ": " + value + "\r\n";
    }
    switch (answer.framing) {
    case FaultAnswer::Framing::Length:
        // The full size is announced even when less is sent, which lets a client tell a cut answer
        // from a complete one.
        head += "content-length: " + QByteArray::number(answer.body.size()) + "\r\n";
        break;
    case FaultAnswer::Framing::Chunked:
        head += "transfer-encoding: chunked\r\n";
        break;
    case FaultAnswer::Framing::Close:
        break;
    }
    head += "connection: close\r\n\r\n";
    socket->write(head);
    // A stall takes precedence over a drip, and a drip over a drop. The drip applies to Length
    // framing alone.
    if (answer.stallAfterBodyBytes) {
        socket->write(framedPrefix(answer, *answer.stallAfterBodyBytes));
        return; // silent until the client gives up or the server goes
    }
    if (answer.dripInterval && answer.framing == FaultAnswer::Framing::Length) {
        // Owned by the socket: a client that gives up ends the drip with it.
        auto *drip = new QTimer(socket);
        QObject::connect(drip, &QTimer::timeout, socket,
                         [socket, drip, body = answer.body, sent = qsizetype(0)]() mutable {
                             // One byte per tick, the first after one interval: 3 bytes at 100 ms
                             // go out at 100, 200 and 300 ms, and the tick at 400 ms closes.
                             if (sent < body.size()) {
                                 socket->write(body.mid(sent++, 1));
                                 return;
                             }
                             drip->stop();
                             socket->disconnectFromHost();
                         });
        drip->start(*answer.dripInterval);
        return;
    }
    if (answer.dropAfterBodyBytes) {
        socket->write(framedPrefix(answer, *answer.dropAfterBodyBytes));
    } else {
        socket->write(answer.framing == FaultAnswer::Framing::Chunked ? chunked(answer.body) : answer.body);
    }
    // Whatever was written goes out before the connection closes.
    socket->disconnectFromHost();
}
