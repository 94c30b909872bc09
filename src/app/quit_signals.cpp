/*
 * Carries a signal out of its handler, where hardly any call is allowed, to the event loop, where
 * ordinary code can run. The constructor publishes the socket's write end in a file-wide atomic
 * and then installs the handler; a byte written there wakes the notifier, and onReadable calls
 * onQuit the first time. The destructor takes this down in reverse order.
 */
#include "app/quit_signals.h"

#include <QSocketNotifier>

#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr std::array<int, 3> quitSignals{SIGTERM, SIGINT, SIGHUP};

// The socket the handler writes to; -1 while no instance listens.
std::atomic<int> signalWriteEnd{-1};
std::array<struct sigaction, quitSignals.size()> earlierHandlers{};

// Async-signal-safe: one write(2), errno left as it was.
void onQuitSignal(int signal)
{
    const int savedErrno = errno;
    const int socket = signalWriteEnd.load(std::memory_order_relaxed);
    if (socket >= 0) {
        const char number = char(signal);
        // A full socket already holds a quit request, so a failed write loses nothing.
        [[maybe_unused]] const ssize_t written = ::write(socket, &number, 1);
    }
    errno = savedErrno;
}

} // namespace

QuitSignals::QuitSignals(std::function<void()> onQuit, QObject *parent)
    : QObject(parent)
    , _onQuit(std::move(onQuit))
{
    // The handler may interrupt a thread in the middle of an access, so a lock inside the atomic
    // could hang it.
    static_assert(std::atomic<int>::is_always_lock_free);
    if (signalWriteEnd.load() >= 0) {
        return; // another instance listens
    }
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, _sockets) != 0) {
        _sockets[0] = _sockets[1] = -1;
        return;
    }
    _notifier = new QSocketNotifier(_sockets[1], QSocketNotifier::Read, this);
    connect(_notifier, &QSocketNotifier::activated, this, &QuitSignals::onReadable);
    // Stored before the handlers go in, so the first signal already finds a socket.
    signalWriteEnd.store(_sockets[0]);

    struct sigaction action = {};
    action.sa_handler = onQuitSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    _active = true;
    for (std::size_t i = 0; i < quitSignals.size(); ++i) {
        if (::sigaction(quitSignals[i], &action, &earlierHandlers[i]) != 0) {
            _active = false;
        }
    }
}

QuitSignals::~QuitSignals()
{
    if (_sockets[0] < 0) {
        return;
    }
    // The handlers go back before the sockets close; otherwise a signal could write to a
    // descriptor number already reused.
    for (std::size_t i = 0; i < quitSignals.size(); ++i) {
        ::sigaction(quitSignals[i], &earlierHandlers[i], nullptr);
    }
    signalWriteEnd.store(-1);
    delete _notifier;
    ::close(_sockets[0]);
    ::close(_sockets[1]);
}

void QuitSignals::onReadable()
{
    char numbers[64];
    // The socket is non-blocking, so the loop ends once it is empty; bytes left in it would wake
    // the notifier again.
    while (::read(_sockets[1], numbers, sizeof numbers) > 0) {
    }
    if (_quitting) {
        return;
    }
    // Set before the call, so a signal that arrives while onQuit runs an event loop does not call
    // it twice.
    _quitting = true;
    _onQuit();
}
