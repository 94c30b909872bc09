/*
 * Passes a request from a later start to the app already running on the same database file, as one
 * JSON object answered by one line of text. Both ends derive the same socket name from the file,
 * so binding it also settles which start is the running app. handOver() connects, sends, closes
 * its writing side and waits for the answer. Listener lets connections queue from its construction
 * on; after start() each accepted one gets a Caller, which reads to the end, decodes, runs the
 * handler and replies.
 */
#include "app/running_app.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSocketNotifier>

#include <cerrno>
#include <cstddef>
#include <cstring>

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace running_app {

namespace {

// Far more than any request takes: a route and a notification's payload.
constexpr qsizetype maxMessageBytes = 8 * 1024;
constexpr qsizetype maxRouteLength = 2048;
constexpr qsizetype maxPayloadLength = 1024;
// How long a later start waits for the running app's answer: a running app
// answers once its window is up, which on a loaded machine can take a while.
constexpr int answerWaitMs = 60'000;

const QByteArray acceptedAnswer = "ok\n";
const QByteArray refusedAnswer = "refused ";

const QString routeKey = QStringLiteral("route");
const QString payloadKey = QStringLiteral("notificationPayload");

// The file as one spelling: a link or a relative path to the same folder names the same socket.
QString canonicalFile(const QString &databaseFile)
{
    // Only the folder is resolved, so the file itself need not exist. If /home/a/link points to
    // /data, /home/a/link/x.db becomes /data/x.db. A folder that does not exist has an empty
    // canonical path, and the absolute path is used instead.
    const QFileInfo file(databaseFile);
    const QString folder = QFileInfo(file.absolutePath()).canonicalFilePath();
    return folder.isEmpty() ? file.absoluteFilePath() : QDir(folder).filePath(file.fileName());
}

// The socket's address in the abstract namespace, and its length.
socklen_t addressOf(const QString &databaseFile, sockaddr_un *address)
{
    const QByteArray name = socketName(databaseFile);
    *address = {};
    address->sun_family = AF_UNIX;
    // The first byte of sun_path stays zero, which marks the name as abstract. The name has at
    // most 8 + 10 + 1 + 64 = 83 bytes, so it fits the 108 of sun_path.
    std::memcpy(address->sun_path + 1, name.constData(), std::size_t(name.size()));
    // The length ends an abstract name, not a zero byte: with sizeof(sockaddr_un) the trailing
    // zeros would belong to the name. For user id 1000 the name has 77 bytes and the length is 2 +
    // 1 + 77 = 80.
    return socklen_t(offsetof(sockaddr_un, sun_path) + 1 + std::size_t(name.size()));
}

// Whether the process at the other end of `descriptor` runs as this user.
bool peerIsSameUser(int descriptor)
{
    ucred peer = {};
    socklen_t size = sizeof(peer);
    // The kernel supplies these credentials, not the peer. If they cannot be read, the peer counts
    // as another user.
    return ::getsockopt(descriptor, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && peer.uid == ::getuid();
}

bool writeAll(int descriptor, const QByteArray &bytes)
{
    qsizetype written = 0;
    while (written < bytes.size()) {
        // send() may take only part of the bytes, hence the loop. MSG_NOSIGNAL makes a peer that
        // has gone an error here; otherwise SIGPIPE would by default end the process.
        const ssize_t n =
            ::send(descriptor, bytes.constData() + written, std::size_t(bytes.size() - written), MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return false;
        }
        written += n;
    }
    return true;
}

// Reads until the other end has said all (or `deadline`); false on a failure or too long a text.
bool readAll(int descriptor, QByteArray *bytes, QDeadlineTimer deadline)
{
    char buffer[1024];
    for (;;) {
        pollfd waiting = {descriptor, POLLIN, 0};
        // The remaining time is worked out anew each round, so the deadline covers the whole
        // answer and neither interruptions nor bytes that trickle in extend it.
        const int ready = ::poll(&waiting, 1, int(deadline.remainingTime()));
        if (ready < 0 && errno == EINTR) {
            continue;
        }
        if (ready <= 0) {
            return false;
        }
        const ssize_t n = ::recv(descriptor, buffer, sizeof(buffer), 0);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            return false;
        }
        if (n == 0) {
            return true;
        }
        bytes->append(buffer, n);
        if (bytes->size() > maxMessageBytes) {
            return false;
        }
    }
}

// One later start's connection: its request is read as it arrives, without
// holding up the window, and answered once whole.
class Caller : public QObject
{
public:
    Caller(int descriptor, Listener::Handler handler, QObject *parent)
        : QObject(parent)
        , _descriptor(descriptor)
        , _handler(std::move(handler))
        , _notifier(descriptor, QSocketNotifier::Read, this)
    {
        connect(&_notifier, &QSocketNotifier::activated, this, &Caller::read);
    }

    ~Caller() override { ::close(_descriptor); }

private:
    // Takes one piece per wake-up and returns to the event loop while more may come. The sender's
    // closed writing side (n == 0) ends the request; a failed read or a message above
    // maxMessageBytes drops the connection without an answer.
    void read()
    {
        char buffer[1024];
        const ssize_t n = ::recv(_descriptor, buffer, sizeof(buffer), MSG_DONTWAIT);
        if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
            return;
        }
        if (n > 0) {
            _message.append(buffer, n);
            if (_message.size() <= maxMessageBytes) {
                return;
            }
        }
        // Disabled before the handler runs, so an event loop started in there cannot enter read()
        // again.
        _notifier.setEnabled(false);
        if (n == 0) {
            answer();
        }
        // Deferred because this runs in a slot of the object's own notifier. The destructor then
        // closes the socket, which is the end of the answer that readAll() waits for.
        deleteLater();
    }

    void answer()
    {
        const std::optional<Request> request = decode(_message);
        if (!request) {
            writeAll(_descriptor, refusedAnswer + "not a request of this app\n");
            return;
        }
        const QString refusal = _handler(*request);
        // simplified() keeps the refusal on one line: "no\nsuch" is sent as "refused no such" and
        // a line end.
        writeAll(_descriptor,
                 refusal.isEmpty() ? acceptedAnswer : refusedAnswer + refusal.simplified().toUtf8() + '\n');
    }

    int _descriptor;
    Listener::Handler _handler;
    QSocketNotifier _notifier;
    QByteArray _message;
};

} // namespace

QByteArray socketName(const QString &databaseFile)
{
    // The digest is 64 hex digits however long the path is, which keeps the name within the socket
    // address.
    const QByteArray digest =
        QCryptographicHash::hash(canonicalFile(databaseFile).toUtf8(), QCryptographicHash::Sha256).toHex();
    return "pyrello/" + QByteArray::number(::getuid()) + '/' + digest;
}

// A field that is not set is left out, so a request with neither travels as "{}".
QByteArray encode(const Request &request)
{
    QJsonObject message;
    if (request.route) {
        message.insert(routeKey, *request.route);
    }
    if (request.notificationPayload) {
        message.insert(payloadKey, *request.notificationPayload);
    }
    return QJsonDocument(message).toJson(QJsonDocument::Compact);
}

std::optional<Request> decode(const QByteArray &message)
{
    if (message.size() > maxMessageBytes) {
        return std::nullopt;
    }
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(message, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        return std::nullopt;
    }
    const QJsonObject object = document.object();
    Request request;
    // One unknown key, value that is not a string or text over its limit refuses the whole
    // message. An empty route fails for want of the slash, while an empty payload passes, and "{}"
    // gives a request with neither field. The limits count UTF-16 units, not bytes.
    for (auto it = object.begin(); it != object.end(); ++it) {
        if (!it.value().isString()) {
            return std::nullopt;
        }
        const QString text = it.value().toString();
        if (it.key() == routeKey && text.startsWith(QLatin1Char('/')) && text.size() <= maxRouteLength) {
            request.route = text;
        } else if (it.key() == payloadKey && text.size() <= maxPayloadLength) {
            request.notificationPayload = text;
        } else {
            return std::nullopt;
        }
    }
    return request;
}

HandOver handOver(const QString &databaseFile, const Request &request, QString *answer)
{
    const int descriptor = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (descriptor < 0) {
        return HandOver::NoneRunning;
    }
    const auto closeSocket = [descriptor] { ::close(descriptor); };
    sockaddr_un address;
    const socklen_t length = addressOf(databaseFile, &address);
    if (::connect(descriptor, reinterpret_cast<const sockaddr *>(&address), length) != 0) {
        // Read before closeSocket(), since close() may change errno.
        const bool busy = errno == EAGAIN;
        closeSocket();
        if (busy) {
            *answer = QStringLiteral("the running Pyrello takes no more requests now");
            return HandOver::Failed;
        }
        return HandOver::NoneRunning;
    }
    // Another user's process on the name is no app of ours: nothing is said to it.
    if (!peerIsSameUser(descriptor)) {
        closeSocket();
        return HandOver::NoneRunning;
    }
    QByteArray reply;
    // Closing the writing side is what tells the Caller that the request is whole; without it both
    // ends would wait until the deadline. The reading side stays open for the answer.
    const bool sent = writeAll(descriptor, encode(request)) && ::shutdown(descriptor, SHUT_WR) == 0;
    const bool read = sent && readAll(descriptor, &reply, QDeadlineTimer(answerWaitMs));
    closeSocket();
    if (read && reply == acceptedAnswer) {
        return HandOver::Handed;
    }
    // "refused unknown route" and its line end give "unknown route" in `answer`.
    if (read && reply.startsWith(refusedAnswer)) {
        *answer = QString::fromUtf8(reply.mid(refusedAnswer.size())).trimmed();
        return HandOver::Refused;
    }
    *answer = QStringLiteral("the running Pyrello did not answer");
    return HandOver::Failed;
}

Listener::Listener(const QString &databaseFile)
{
    const int descriptor = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (descriptor < 0) {
        return;
    }
    sockaddr_un address;
    const socklen_t length = addressOf(databaseFile, &address);
    // Only one socket can hold the name, so of two starts at the same moment one binds and the
    // other gets EADDRINUSE.
    if (::bind(descriptor, reinterpret_cast<const sockaddr *>(&address), length) != 0) {
        _nameTaken = errno == EADDRINUSE;
        ::close(descriptor);
        return;
    }
    // From here on a later start can connect and send; its request waits in the socket until
    // start() accepts it.
    if (::listen(descriptor, 16) != 0) {
        ::close(descriptor);
        return;
    }
    _descriptor = descriptor;
}

Listener::~Listener()
{
    if (_descriptor >= 0) {
        ::close(_descriptor);
    }
}

void Listener::start(Handler handler)
{
    // A second call changes nothing: the first handler stays and no second notifier is made.
    if (_descriptor < 0 || _handler) {
        return;
    }
    _handler = std::move(handler);
    auto *notifier = new QSocketNotifier(_descriptor, QSocketNotifier::Read, this);
    connect(notifier, &QSocketNotifier::activated, this, &Listener::acceptWaiting);
    acceptWaiting(); // the starts that came while the window was being made
}

void Listener::acceptWaiting()
{
    for (;;) {
        const int caller = ::accept4(_descriptor, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (caller < 0) {
            if (errno == EINTR) {
                continue;
            }
            return; // none waiting (or a caller that went away meanwhile)
        }
        if (!peerIsSameUser(caller)) {
            ::close(caller); // another user's process
            continue;
        }
        // The Caller now owns the descriptor and deletes itself when done; as a child of the
        // Listener, one still open goes with it.
        new Caller(caller, _handler, this);
    }
}

} // namespace running_app
