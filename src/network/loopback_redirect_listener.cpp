// The network module's loopback redirect listener: a QTcpServer on 127.0.0.1
// only, answering the one expected GET and refusing everything else.
#include "data/services/auth/oidc/loopback_redirect_listener.h"

#include <QCoro/QCoroSignal>
#include <QHostAddress>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>

namespace {

// Bounds the request head. The socket's read buffer is one byte larger, so a single read can
// already show that the cap was passed.
constexpr qsizetype maxRequestHeadBytes = 16 * 1024;
// Counted from the moment a connection is accepted. Arriving data does not restart it, so a peer
// that sends slowly is cut off all the same.
constexpr int connectionTimeoutMs = 10'000;
// A browser opens a few connections at most; more than these at once are dropped.
constexpr int maxOpenConnections = 16;

// The body goes in unescaped, so callers must pass finished markup, as the fixed texts below are.
QByteArray page(const QByteArray &body)
{
    return "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\"><title>Pyrello</title></head>\n<body>"
           + body + "</body></html>\n";
}

QByteArray errorPage(const QString &english, const QString &hungarian)
{
    return page(("<p>" + english + "</p>\n<p lang=\"hu\">" + hungarian + "</p>").toUtf8());
}

// In English and Hungarian: the page does not know the app's language.
QByteArray finishedPage(LoopbackRedirectListener::Page kind)
{
    if (kind == LoopbackRedirectListener::Page::SignedOut) {
        return page(QStringLiteral("<p>You are signed out. You can close this tab and return to Pyrello.</p>\n"
                                   "<p lang=\"hu\">Kijelentkeztél. Bezárhatod ezt a lapot, és visszatérhetsz a "
                                   "Pyrellóhoz.</p>")
                                       .toUtf8());
    }
    return page(QStringLiteral("<p>Sign-in finished. You can close this tab and return to Pyrello.</p>\n"
                               "<p lang=\"hu\">A bejelentkezés befejeződött. Bezárhatod ezt a lapot, és "
                               "visszatérhetsz a Pyrellóhoz.</p>")
                                   .toUtf8());
}

// The page must already be encoded: Content-Length counts bytes, not characters. "Túl" is three
// characters but four bytes in UTF-8.
QByteArray httpResponse(int status, const QByteArray &reason, const QByteArray &page)
{
    return "HTTP/1.1 " + QByteArray::number(status) + ' ' + reason
           + "\r\nContent-Type: text/html; charset=utf-8\r\nCache-Control: no-store\r\nConnection: close\r\n"
             "Content-Length: "
           + QByteArray::number(page.size()) + "\r\n\r\n" + page;
}

// Serves one flow. Once _done is set, by a redirect, a time-out or close(), it stays set and
// listen() refuses to start again. Accepted sockets become children of this object, which is how
// close() finds them.
class QtLoopbackRedirectListener final : public QObject, public LoopbackRedirectListener
{
    Q_OBJECT
public:
    // Closes while the members are still alive, because aborting a socket can run the handler that
    // counts _openConnections down.
    ~QtLoopbackRedirectListener() override { close(); }

    // Returns the port to put in the redirect address, or 0 when nothing listens: already
    // listening, already ended, an empty state, or a failed bind. The path is later compared
    // exactly, so it needs its leading slash.
    quint16 listen(const QString &path, const QString &state, Page kind) override
    {
        if (_server.isListening() || _done || state.isEmpty()) {
            return 0;
        }
        _path = path;
        _state = state;
        _page = kind;
        // Port 0 lets the system pick a free port.
        if (!_server.listen(QHostAddress::LocalHost, 0)) {
            return 0;
        }
        // Connected only after a successful listen, so a retry after a failed one does not connect
        // accept() twice.
        connect(&_server, &QTcpServer::newConnection, this, &QtLoopbackRedirectListener::accept);
        return _server.serverPort();
    }

    // The time-out goes through close(), so a redirect, a time-out and a close all end the wait by
    // the same signal. The last two leave no result, and the caller gets nullopt.
    QCoro::Task<std::optional<QUrlQuery>> waitForRedirect(std::chrono::milliseconds timeout) override
    {
        QTimer timer;
        timer.setSingleShot(true);
        connect(&timer, &QTimer::timeout, this, &QtLoopbackRedirectListener::close);
        timer.start(timeout);
        // A redirect may have come before this call. Its signal is already spent and finish()
        // emits no second one, so waiting now would never end.
        if (!_done) {
            co_await qCoro(this, &QtLoopbackRedirectListener::finished);
        }
        // Hands the query over once; a later call returns nullopt at once.
        co_return std::exchange(_result, std::nullopt);
    }

    void close() override
    {
        _server.close();
        const auto sockets = findChildren<QTcpSocket *>();
        for (QTcpSocket *socket : sockets) {
            socket->abort();
            socket->deleteLater();
        }
        finish();
    }

Q_SIGNALS:
    void finished();

private:
    // The flag is set before the signal, so whatever the signal wakes already sees the flow as
    // ended, and repeated calls emit nothing.
    void finish()
    {
        if (!_done) {
            _done = true;
            Q_EMIT finished();
        }
    }

    void accept()
    {
        // One newConnection signal can stand for several waiting connections, so the queue is
        // emptied.
        while (QTcpSocket *socket = _server.nextPendingConnection()) {
            socket->setParent(this);
            // Bound to 127.0.0.1 already; a peer that is not 127.0.0.1 is dropped all the same.
            if (socket->peerAddress() != QHostAddress(QHostAddress::LocalHost) || _done
                || _openConnections >= maxOpenConnections) {
                // Dropped before it is counted and before the disconnected handlers exist, so the
                // count stays balanced.
                socket->abort();
                socket->deleteLater();
                continue;
            }
            // One read takes at most one byte past the head's cap.
            socket->setReadBufferSize(maxRequestHeadBytes + 1);
            ++_openConnections;
            // The socket is the timer's context, so the call lapses if the socket is deleted
            // first.
            QTimer::singleShot(connectionTimeoutMs, socket, [socket] { socket->abort(); });
            // Counted free as it ends, however it ends: an answer sent, the
            // peer gone, the timeout or the flow's close.
            connect(socket, &QTcpSocket::disconnected, this, [this] { --_openConnections; });
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] { read(socket); });
        }
    }

    // Runs for each piece that arrives and answers once the blank line ending the head is there. A
    // refusal leaves the listener open for another request; only a GET with the right path and
    // state ends the flow.
    void read(QTcpSocket *socket)
    {
        if (socket->property("answered").toBool()) {
            socket->readAll();
            return;
        }
        // The request head so far, kept on the socket.
        const QByteArray buffer = socket->property("head").toByteArray() + socket->readAll();
        socket->setProperty("head", buffer);
        const qsizetype headEnd = buffer.indexOf("\r\n\r\n");
        if (headEnd < 0) {
            // Without the blank line, 16384 bytes still wait for more and 16385 are refused.
            if (buffer.size() > maxRequestHeadBytes) {
                answer(socket, httpResponse(
                                   431, "Request Header Fields Too Large",
                                   errorPage(QStringLiteral("Request too large."), QStringLiteral("Túl nagy kérés."))));
            }
            return;
        }
        // "GET /a?state=x HTTP/1.1" splits into three parts. A doubled space makes an empty fourth
        // part and gets 400.
        const QList<QByteArray> requestLine = buffer.left(buffer.indexOf("\r\n")).split(' ');
        if (requestLine.size() != 3 || !requestLine[2].startsWith("HTTP/1.")) {
            answer(socket, httpResponse(400, "Bad Request",
                                        errorPage(QStringLiteral("Bad request."), QStringLiteral("Hibás kérés."))));
            return;
        }
        if (requestLine[0] != "GET") {
            answer(socket, httpResponse(405, "Method Not Allowed",
                                        errorPage(QStringLiteral("Method not allowed."),
                                                                 QStringLiteral("Nem engedélyezett kérés."))));
            return;
        }
        const QUrl target(QStringLiteral("http://127.0.0.1") + QString::fromLatin1(requestLine[1]), QUrl::StrictMode);
        // The slash check keeps the target from running into the host put before it: ".x/a" would
        // otherwise parse as host 127.0.0.1.x with path /a.
        if (!requestLine[1].startsWith('/') || !target.isValid() || target.path() != _path) {
            answer(socket, httpResponse(404, "Not Found",
                                        errorPage(QStringLiteral("Not found."), QStringLiteral("Nincs ilyen oldal."))));
            return;
        }
        const QUrlQuery query(target);
        // Reached by a connection accepted earlier whose request completes after the redirect was
        // taken.
        if (_done) {
            answer(socket, httpResponse(410, "Gone",
                                        errorPage(QStringLiteral("This sign-in has already ended."),
                                                                 QStringLiteral("Ez a bejelentkezés már véget ért."))));
            return;
        }
        const QStringList states = query.allQueryItemValues(QStringLiteral("state"), QUrl::FullyDecoded);
        // Exactly one state must be present: a missing one gives zero values and "state=x&state=x"
        // gives two, and both are refused.
        if (_state.isEmpty() || states.size() != 1 || states.first() != _state) {
            answer(socket,
                   httpResponse(400, "Bad Request",
                                errorPage(QStringLiteral("This answer does not belong to the sign-in in progress. "
                                                        "Return to Pyrello and sign in again."),
                                    QStringLiteral("Ez a válasz nem a folyamatban lévő bejelentkezéshez "
                                                        "tartozik. Térj vissza a Pyrellóhoz, és jelentkezz be újra."))));
            return;
        }
        // The order matters: finish() can resume the waiter at once, so the answer is written and
        // the result stored before it, and nothing follows it. Closing the server stops new
        // connections but leaves this socket open to send its page.
        answer(socket, httpResponse(200, "OK", finishedPage(_page)));
        _result = query;
        _server.close();
        finish();
    }

    // Marks the socket first, so later bytes are discarded instead of answered again.
    // disconnectFromHost() lets the written response go out before it closes.
    static void answer(QTcpSocket *socket, const QByteArray &response)
    {
        socket->setProperty("answered", true);
        socket->write(response);
        socket->disconnectFromHost();
    }

    QTcpServer _server;
    QString _path;
    QString _state;
    Page _page = Page::SignedIn;
    std::optional<QUrlQuery> _result;
    int _openConnections = 0;
    bool _done = false;
};

} // namespace

// C linkage keeps the symbol name plain for a lookup by name. The object has no parent, so the
// caller owns it.
extern "C" Q_DECL_EXPORT LoopbackRedirectListener *pyrelloCreateLoopbackRedirectListener()
{
    return new QtLoopbackRedirectListener;
}

#include "loopback_redirect_listener.moc"
