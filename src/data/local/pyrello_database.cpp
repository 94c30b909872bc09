/*
 * Carries statements from the owner's thread to a shared database worker and brings their results
 * back through a channel. A coroutine call becomes a job in submit(), goes through dispatch(),
 * which may hold it back, runs in runOnWorker() and resumes by a post to the channel. Watches take
 * the same road: a commit's sequence number and changed tables arrive in onTablesChanged(), which
 * reruns the watches they touch. The watch list and the held and closed flags belong to the
 * owner's thread, so jobs capture shared pointers for what they need on the worker.
 */
#include "data/local/pyrello_database.h"

#include "core/errors.h"
#include "data/local/database_worker.h"
#include "data/local/sqlite_connection.h"

#include <QDir>
#include <QObject>
#include <QPointer>
#include <QStandardPaths>

#include <algorithm>
#include <utility>

namespace databasedetail {

// One watched query of one PyrelloDatabase; touched on that object's thread only.
struct WatchEntry
{
    TableSet tables;
    // Shared and const, so a queued job keeps the callable alive and reruns need no copy of it.
    std::shared_ptr<const std::function<std::function<void()>(SqlExecutor *, std::exception_ptr)>> runner;
    // Turns null by itself when the context object is destroyed, which ends the watch without a
    // cancel().
    QPointer<QObject> context;
    std::function<void()> onDone;
    bool active = true;
    // Set from dispatch until the delivery arrives, so a watch has at most one run under way.
    bool running = false;
    quint64 seenSequence = 0;   // the last commit the newest run saw
    quint64 neededSequence = 0; // the last commit that concerns this watch

    bool isLive() const { return active && context; }
};

void WorkerCall::await_suspend(std::coroutine_handle<> handle)
{
    // The error slot is shared with the job: the worker fills it before posting the resume, and
    // await_resume() rethrows from it. The body is moved out, so a WorkerCall can be awaited only
    // once.
    _database->submit(std::move(_body), _mode, _error, [handle] { handle.resume(); });
}

} // namespace databasedetail

using databasedetail::Execution;
using databasedetail::WatchEntry;

namespace {

// Runs `body` on the worker; announces the tables it changed once they are committed.
void runOnWorker(DatabaseWorker &worker, const std::function<void(SqlExecutor &)> &body, Execution mode)
{
    // close() passes an empty body with this mode, so the return must come before any call of it;
    // the job's place in the queue is all that matters.
    if (mode == Execution::Barrier) {
        return;
    }
    SqliteConnection &connection = worker.connection();
    SqlExecutor executor(connection);
    if (mode == Execution::Transaction) {
        static constexpr char begin[] = "BEGIN IMMEDIATE";
        static constexpr char commit[] = "COMMIT";
        // Stands outside the try block: if BEGIN fails, no transaction was opened and there is
        // nothing to roll back.
        connection.run(connection.prepare(StatementIdentity{begin}, begin), {});
        try {
            body(executor);
            // Inside the try block, so a failed COMMIT is rolled back like a failed body and its
            // tables are not announced.
            connection.run(connection.prepare(StatementIdentity{commit}, commit), {});
        } catch (...) {
            connection.rollbackQuietly();
            throw;
        }
        worker.announce(executor.changedTables());
        return;
    }
    // Without a transaction each write commits at once, so what was written
    // before a failure is announced too.
    try {
        body(executor);
    } catch (...) {
        worker.announce(executor.changedTables());
        throw;
    }
    worker.announce(executor.changedTables());
}

} // namespace

WatchSubscription &WatchSubscription::operator=(WatchSubscription &&other) noexcept
{
    // Overwriting the weak pointer alone would leave the old watch running with no handle to stop
    // it, so it is cancelled first; the self check keeps a self-assignment from ending its own
    // watch.
    if (this != &other) {
        cancel();
        _entry = std::move(other._entry);
    }
    return *this;
}

WatchSubscription::~WatchSubscription()
{
    cancel();
}

// Only marks the entry. A run already queued still executes, but its delivery is dropped, and the
// entry leaves the watch list at the next table change or when all watches end. The weak pointer
// lets a subscription outlive the database object.
void WatchSubscription::cancel()
{
    if (auto entry = _entry.lock()) {
        entry->active = false;
    }
    _entry.reset();
}

bool WatchSubscription::isActive() const
{
    auto entry = _entry.lock();
    return entry && entry->isLive();
}

QString PyrelloDatabase::defaultFilePath()
{
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return QDir(documents).filePath(QLatin1String(fileName));
}

PyrelloDatabase::PyrelloDatabase() : PyrelloDatabase(defaultFilePath()) {}

PyrelloDatabase::PyrelloDatabase(QString filePath)
    : _filePath(std::move(filePath))
    , _context(std::make_unique<QObject>())
    , _channel(std::make_shared<ClientChannel>(
          _context.get(), [this](quint64 sequence, TableSet tables) { onTablesChanged(sequence, tables); }))
{
}

PyrelloDatabase::~PyrelloDatabase()
{
    // Closed first, because posted deliveries use this object. Nothing waits for jobs in flight
    // here; close() does that.
    _channel->close();
    endWatches(false);
    leaveWorker();
}

DatabaseWorker &PyrelloDatabase::worker()
{
    if (_closed) {
        throw StateError(QStringLiteral("The local database is closed."));
    }
    if (!_worker) {
        _worker = DatabaseWorker::acquire(_filePath);
        _worker->attach(_channel);
    }
    return *_worker;
}

void PyrelloDatabase::leaveWorker()
{
    if (_worker) {
        _worker->detach(_channel);
        DatabaseWorker::release(_worker);
        // The reset makes a second call do nothing, as when the destructor follows close().
        _worker.reset();
    }
}

void PyrelloDatabase::holdWork()
{
    // Has no effect after close(), so later calls still reach worker() and fail there instead of
    // waiting forever.
    _held = !_closed;
}

void PyrelloDatabase::resumeWork()
{
    if (!_held) {
        return;
    }
    // Cleared before the loop, or dispatch() would put each job straight back into the held list.
    _held = false;
    for (auto &job : std::exchange(_heldJobs, {})) {
        dispatch(std::move(job));
    }
}

void PyrelloDatabase::dispatch(std::function<void(DatabaseWorker &)> job)
{
    if (_held) {
        _heldJobs.push_back(std::move(job));
        return;
    }
    worker().submit(std::move(job));
}

void PyrelloDatabase::submit(std::function<void(SqlExecutor &)> body, Execution mode,
                             std::shared_ptr<std::exception_ptr> error, std::function<void()> resume)
{
    auto job = [body = std::move(body), mode, error = std::move(error), resume = std::move(resume),
                channel = _channel](DatabaseWorker &worker) {
        try {
            runOnWorker(worker, body, mode);
        } catch (...) {
            *error = std::current_exception();
        }
        // Posted after success and failure alike; otherwise a failed statement would leave its
        // coroutine suspended.
        channel->post(resume);
    };
    if (mode == Execution::Barrier) {
        // Bypasses dispatch(), since worker() throws once _closed is set.
        _worker->submit(std::move(job)); // still reaches the worker this object is leaving
    } else {
        dispatch(std::move(job));
    }
}

QCoro::Task<bool> PyrelloDatabase::announceOutsideChanges()
{
    return read([seen = _dataVersionSeen](SqlExecutor &executor) {
        const qint64 version = executor.select("PRAGMA data_version").front().at(0).toInteger();
        // The initial -1 means no look yet. Looks that read 5, 5 and 6 give false, false and true.
        const bool changed = *seen >= 0 && version != *seen;
        *seen = version;
        if (changed) {
            TableSet every;
            for (int table = 0; table < tableCount; ++table) {
                every |= TableId(table);
            }
            // Nothing was written here; marking the tables makes runOnWorker() announce them as if
            // this job had changed them.
            executor.markChanged(every);
        }
        return changed;
    });
}

QCoro::Task<SqlRows> PyrelloDatabase::customSelect(SqlText sql, SqlParams params)
{
    return read([sql, params = std::move(params)](SqlExecutor &executor) { return executor.select(sql, params); });
}

QCoro::Task<qint64> PyrelloDatabase::customStatement(SqlText sql, SqlParams params, TableSet tables, WriteKind kind)
{
    // No transaction surrounds the statement, and watchers depend on `tables` naming what the SQL
    // really changes.
    return read([sql, params = std::move(params), tables, kind](SqlExecutor &executor) {
        return executor.execute(sql, params, tables, kind);
    });
}

QCoro::Task<> PyrelloDatabase::close()
{
    if (_closed) {
        co_return;
    }
    // Must precede _closed, because the held jobs go through worker(), which refuses a closed
    // object.
    resumeWork(); // what was held runs before the close
    _closed = true;
    endWatches(true);
    // Without a worker no job was ever handed over, so there is nothing to wait for.
    if (_worker) {
        databasedetail::WorkerCall barrier(this, {}, Execution::Barrier);
        co_await barrier;
    }
    leaveWorker();
}

WatchSubscription PyrelloDatabase::startWatch(TableSet tables, WatchRunner runner, QObject *context,
                                              std::function<void()> onDone)
{
    auto entry = std::make_shared<WatchEntry>();
    entry->tables = tables;
    entry->runner = std::make_shared<const WatchRunner>(std::move(runner));
    entry->context = context;
    entry->onDone = std::move(onDone);
    _watches.push_back(entry);
    runWatch(entry);
    return WatchSubscription(entry);
}

void PyrelloDatabase::runWatch(const std::shared_ptr<WatchEntry> &entry)
{
    entry->running = true;
    auto delivery = std::make_shared<Delivery>();
    auto sequence = std::make_shared<quint64>(0);
    // The commit sequence is read before the query runs. Were it read afterwards, a commit made in
    // between could count as seen although the result lacks it.
    dispatch([runner = entry->runner, delivery, sequence, channel = _channel, entry, this](DatabaseWorker &worker) {
        *sequence = worker.commitSequence();
        try {
            runOnWorker(
                worker, [&](SqlExecutor &executor) { *delivery = (*runner)(&executor, nullptr); },
                Execution::Statements);
        } catch (...) {
            *delivery = (*runner)(nullptr, std::current_exception());
        }
        // `this` is used on the owner's thread only, and only while the channel
        // delivers there (it stops before the object goes).
        channel->post([this, entry, delivery, sequence] {
            entry->running = false;
            entry->seenSequence = std::max(entry->seenSequence, *sequence);
            if (!entry->isLive()) {
                return;
            }
            (*delivery)();
            // Checked again because the callback may have cancelled the watch or closed the
            // database. However many commits arrived during the run, one more run covers them.
            if (entry->isLive() && entry->neededSequence > entry->seenSequence && !_closed) {
                runWatch(entry);
            }
        });
    });
}

void PyrelloDatabase::onTablesChanged(quint64 sequence, TableSet tables)
{
    std::erase_if(_watches, [](const std::shared_ptr<WatchEntry> &entry) { return !entry->isLive(); });
    const std::vector<std::shared_ptr<WatchEntry>> watches = _watches;
    for (const std::shared_ptr<WatchEntry> &entry : watches) {
        // With seenSequence at 7, a late notice of commit 7 is skipped, as the last run already
        // read it. A notice of commit 8 raises neededSequence to 8 and starts a run, or leaves
        // that to the delivery of the run under way.
        if (!entry->tables.intersects(tables) || sequence <= entry->seenSequence) {
            continue;
        }
        entry->neededSequence = std::max(entry->neededSequence, sequence);
        if (!entry->running && !_closed) {
            runWatch(entry);
        }
    }
}

void PyrelloDatabase::endWatches(bool notify)
{
    // Emptied before the callbacks run, so an onDone that touches the watch list cannot disturb
    // this loop.
    const std::vector<std::shared_ptr<WatchEntry>> watches = std::move(_watches);
    _watches.clear();
    for (const std::shared_ptr<WatchEntry> &entry : watches) {
        // Read before the flag is cleared; a watch that was cancelled or lost its context gets no
        // onDone, even if an earlier onDone in this loop cancelled it.
        const bool wasLive = entry->isLive();
        entry->active = false;
        if (notify && wasLive && entry->onDone) {
            entry->onDone();
        }
    }
}
