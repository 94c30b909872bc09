#pragma once

#include <QObject>

#include <functional>

class QSocketNotifier;

// Turns the signals that end a desktop session or a terminal's run (SIGTERM,
// SIGINT, SIGHUP) into one call of `onQuit` on the event loop's thread, so the
// process quits through its orderly shut-down instead of being cut off. The
// handler only writes the signal's number into a socket pair that the event
// loop watches; later signals, while the shut-down runs, change nothing. One
// instance at a time; the earlier handlers come back when it is destroyed.
class QuitSignals : public QObject
{
public:
    explicit QuitSignals(std::function<void()> onQuit, QObject *parent = nullptr);
    ~QuitSignals() override;

    QuitSignals(const QuitSignals &) = delete;
    QuitSignals &operator=(const QuitSignals &) = delete;

    // False when the socket pair or a handler could not be set up: the
    // signals then keep their earlier handling.
    bool isActive() const { return _active; }

private:
    void onReadable();

    std::function<void()> _onQuit;
    int _sockets[2] = {-1, -1};
    QSocketNotifier *_notifier = nullptr;
    bool _active = false;
    bool _quitting = false;
};
