#pragma once

#include <QString>

// The mark of a running app on its database: a lock on a file of its own
// beside the database, "<database>-lock", held from before the app's first
// statement until after its database has closed. It is an open file
// description lock, which belongs to the app's own descriptor of that file:
// unlike the record locks SQLite keeps on the database and its journal, which
// closing any descriptor of those files anywhere in the process drops, nothing
// but the app's end releases it. Another process of the app (the background
// sync) looks for it before it opens the database and leaves a running app's
// database alone: a last connection that finds no other one checkpoints the
// journal and removes it, under the app.
class AppRunLock
{
public:
    // Takes the lock for `databaseFile`, making its folder (owner-only) and the
    // lock file (0600, empty) when missing. Without a lock (a file system that
    // refuses it) the app runs all the same.
    explicit AppRunLock(const QString &databaseFile);
    ~AppRunLock();

    AppRunLock(const AppRunLock &) = delete;
    AppRunLock &operator=(const AppRunLock &) = delete;

    bool isHeld() const { return _descriptor >= 0; }

    static QString lockFilePath(const QString &databaseFile);
    // True while some app holds the lock for `databaseFile` (this process's
    // own lock included).
    static bool isHeldOn(const QString &databaseFile);

    // Marks this process as a guest of the app's database (the background
    // sync): should an app have started on a file since the guest opened it,
    // the guest's last connection to it closes leaving the journal in place
    // for the app, never removed.
    static void setGuestProcess(bool guest);
    static bool isGuestProcess();

private:
    int _descriptor = -1;
};
