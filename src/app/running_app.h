#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

// One window per database file: a later start of the app on a file an app
// already runs on hands what it was asked to open to that app, which brings
// its window forward, and ends. The running app listens on a Unix socket in
// Linux's abstract namespace named from the database file (nothing is made on
// disk, and the name goes with the process), and hears only processes of its
// own user; the later start talks only to an app of its own user.
namespace running_app {

// What a later start asks of the running app.
struct Request
{
    // The location given with --route; none: the window only comes forward.
    std::optional<QString> route;
    // The selected notification a later start was given (--notification-payload).
    std::optional<QString> notificationPayload;

    bool operator==(const Request &) const = default;
};

// The socket's name for `databaseFile` (without the abstract namespace's
// leading zero byte).
QByteArray socketName(const QString &databaseFile);

// The message a request travels as, and its reading: none for anything that
// is not one (a wrong shape, a route that is not a path, too long a text).
QByteArray encode(const Request &request);
std::optional<Request> decode(const QByteArray &message);

enum class HandOver {
    Handed,      // the running app took the request (and brought its window forward)
    Refused,     // the running app came forward but refused what was asked (`answer` says why)
    NoneRunning, // no app listens on the file
    Failed,      // an app listens but did not answer (`answer` says why)
};

// Hands `request` to the app running on `databaseFile`, if one is.
HandOver handOver(const QString &databaseFile, const Request &request, QString *answer);

// The running app's end. Takes the name at once, before the toolkit starts,
// so a start that comes meanwhile waits for this one's window; requests are
// heard once start() has been called (on the toolkit's thread).
class Listener : public QObject
{
    Q_OBJECT
public:
    // Empty when the request was taken; else why it was refused.
    using Handler = std::function<QString(const Request &)>;

    explicit Listener(const QString &databaseFile);
    ~Listener() override;

    // False when the name is taken (another app came first) or the socket
    // could not be made.
    bool isListening() const { return _descriptor >= 0; }
    // True when another process holds the name.
    bool nameTaken() const { return _nameTaken; }

    void start(Handler handler);

private:
    void acceptWaiting();

    int _descriptor = -1;
    bool _nameTaken = false;
    Handler _handler;
};

} // namespace running_app
