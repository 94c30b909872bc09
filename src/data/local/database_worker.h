#pragma once

#include "data/local/table_schema.h"

#include <QString>

#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class QObject;
class SqliteConnection;

// Hands closures to the thread of one PyrelloDatabase: they run there, queued
// on its context object. Thread-safe; after close() nothing more is delivered.
class ClientChannel
{
public:
    using ChangeHandler = std::function<void(quint64 sequence, TableSet tables)>;

    ClientChannel(QObject *context, ChangeHandler onChange);

    void post(std::function<void()> work);
    // A commit changed `tables`; `sequence` numbers the commits of the worker.
    void notifyChanged(quint64 sequence, TableSet tables);
    void close();

private:
    std::mutex _mutex;
    QObject *_context;
    ChangeHandler _onChange;
};

// The one thread that owns the SQLite connection of a database file. Every
// PyrelloDatabase of the process that opens the same file shares it (see
// DatabaseWorker::acquire): their statements run here one after another.
class DatabaseWorker
{
public:
    using Job = std::function<void(DatabaseWorker &)>;

    // The worker of `filePath`: the running one if any (first registrant wins),
    // else a new one. Each acquire is paired with one release().
    static std::shared_ptr<DatabaseWorker> acquire(const QString &filePath);
    // The last release of a worker stops it: its queued jobs run, the connection
    // closes, and a later acquire starts a new worker.
    static void release(const std::shared_ptr<DatabaseWorker> &worker);

    // How the first use of a file checked it for damage: in full (every page
    // and index), or not at all (the file is as the app's last clean close
    // left it).
    enum class OpeningCheck { Full, None };
    using OpeningCheckObserver = std::function<void(const QString &filePath, OpeningCheck check)>;
    // Told of the check of each first use that opened its file, on the
    // worker's thread (for tests); an empty one stops it.
    static void setOpeningCheckObserver(OpeningCheckObserver observer);

    explicit DatabaseWorker(QString filePath);
    ~DatabaseWorker();

    const QString &filePath() const { return _filePath; }

    void submit(Job job);
    void attach(const std::shared_ptr<ClientChannel> &client);
    void detach(const std::shared_ptr<ClientChannel> &client);

    // On the worker thread only.
    // The open connection; the first call opens the file and runs the creation
    // (or upgrade) step and the PRAGMAs. A failure of those steps is kept and
    // thrown again by every later call; a failure to open the file is not kept.
    SqliteConnection &connection();
    // Announces a commit that changed `tables` to every client.
    void announce(TableSet tables);
    quint64 commitSequence() const { return _commitSequence; }

private:
    void loop();

    QString _filePath;
    std::mutex _mutex;
    std::condition_variable _wake;
    std::deque<Job> _jobs;
    bool _stopping = false;
    std::vector<std::shared_ptr<ClientChannel>> _clients;
    std::thread _thread;

    // Worker thread only.
    std::unique_ptr<SqliteConnection> _connection;
    std::exception_ptr _initialisationError;
    quint64 _commitSequence = 0;
};
