#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

// A Secret Service of a test's own: gnome-keyring-daemon on the session bus
// (a private one, from dbus-run-session), its files in a temporary folder and
// its login keyring made and unlocked with an empty password. Stopped when
// this object goes.
class KeyringDaemon
{
public:
    KeyringDaemon() = default;
    ~KeyringDaemon();
    KeyringDaemon(const KeyringDaemon &) = delete;
    KeyringDaemon &operator=(const KeyringDaemon &) = delete;

    // Starts the daemon and waits (bounded) until its unlocked keyring is on
    // the bus; an empty text when it is, otherwise what went wrong.
    QString start();

    // True when a Secret Service answers on the session bus.
    static bool isRunning();

private:
    QTemporaryDir _folder;
    QProcess _process;
};
