#pragma once

#include "data/local/sql_executor.h"
#include "data/local/sql_value.h"
#include "data/local/table_schema.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <vector>

class QObject;
class ClientChannel;
class DatabaseWorker;
class PyrelloDatabase;

namespace databasedetail {

struct WatchEntry;
enum class Execution { Statements, Transaction, Barrier };

// Awaits one job on the database worker; resumes on the database object's thread.
class WorkerCall
{
public:
    WorkerCall(PyrelloDatabase *database, std::function<void(SqlExecutor &)> body, Execution mode)
        : _database(database)
        , _body(std::move(body))
        , _mode(mode)
        , _error(std::make_shared<std::exception_ptr>())
    {
    }

    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> handle);
    void await_resume() const
    {
        if (*_error) {
            std::rethrow_exception(*_error);
        }
    }

private:
    PyrelloDatabase *_database;
    std::function<void(SqlExecutor &)> _body;
    Execution _mode;
    std::shared_ptr<std::exception_ptr> _error;
};

template<typename T>
struct ResultSlot
{
    std::optional<T> value;
    void store(const std::function<T(SqlExecutor &)> &work, SqlExecutor &executor) { value.emplace(work(executor)); }
    T take() { return std::move(*value); }
};

template<>
struct ResultSlot<void>
{
    void store(const std::function<void(SqlExecutor &)> &work, SqlExecutor &executor) { work(executor); }
    void take() {}
};

} // namespace databasedetail

// Stops a watched query when destroyed or cancelled.
class WatchSubscription
{
public:
    WatchSubscription() = default;
    explicit WatchSubscription(std::weak_ptr<databasedetail::WatchEntry> entry) : _entry(std::move(entry)) {}
    WatchSubscription(WatchSubscription &&other) noexcept = default;
    WatchSubscription &operator=(WatchSubscription &&other) noexcept;
    ~WatchSubscription();

    void cancel();
    bool isActive() const;

private:
    std::weak_ptr<databasedetail::WatchEntry> _entry;
};

// A query together with the tables it reads (see PyrelloDatabase::watch).
template<typename T>
class WatchedQuery
{
public:
    WatchedQuery(PyrelloDatabase *database, TableSet tables, std::function<T(SqlExecutor &)> query)
        : _database(database)
        , _tables(tables)
        , _query(std::move(query))
    {
    }

    TableSet tables() const { return _tables; }

    // One run, for one-shot use.
    QCoro::Task<T> first() const;

    // Delivers the first result, then a fresh one after every commit (by any
    // opener of the file) that changed one of the tables; commits that arrive
    // while a run is pending are folded into one run, and rolled-back writes
    // deliver nothing. Callbacks run on the database object's thread, only while
    // `context` lives. The watch ends when the subscription is destroyed or
    // cancelled, when `context` is destroyed, or when the database closes
    // (`onDone` is then called). A failed run goes to `onError` and the watch goes on.
    [[nodiscard]] WatchSubscription listen(QObject *context, std::function<void(T)> onValue,
                                           std::function<void(std::exception_ptr)> onError = {},
                                           std::function<void()> onDone = {}) const;

    // The same watch with its result mapped on the worker (e.g. rows to models).
    template<typename F>
    auto map(F mapper) const -> WatchedQuery<std::invoke_result_t<F, T>>
    {
        using U = std::invoke_result_t<F, T>;
        return WatchedQuery<U>(_database, _tables,
                               [query = _query, mapper = std::move(mapper)](SqlExecutor &executor) -> U {
                                   return mapper(query(executor));
                               });
    }

private:
    PyrelloDatabase *_database;
    TableSet _tables;
    std::function<T(SqlExecutor &)> _query;
};

// The local database "pyrello_local_state.sqlite" (schema version 36).
//
// Every PyrelloDatabase of the process that names the same file shares one
// worker thread and one SQLite connection; statements of all of them run there
// one after another, and the caller's thread never blocks on SQLite. Nothing is
// opened until the first statement; that statement fails when the file cannot
// be opened or created. A failed creation, upgrade or PRAGMA step is kept: every
// later statement of every opener of that worker fails with the same error.
//
// Every operation returns a QCoro::Task that resumes on the thread that owns this
// object (the one it was built on). Use it from that thread only, and keep it alive
// (or close() it) while operations are in flight.
//
//   auto rows = co_await db.select<FavoriteStatesTable>("WHERE account_scope = ?", {scope});
//   co_await db.upsert(FavoriteStatesCompanion{.accountScope = scope, .recipeId = id,
//                                              .isFavorite = true, .updatedAtUtc = now});
//   co_await db.update(PendingFavoriteOperationsCompanion{.attemptCount = SqlExpression("attempt_count + 1")},
//                      "WHERE operation_id = ?", {operationId});
//   const bool done = co_await db.transaction([=](SqlExecutor &tx) {
//       if (!tx.selectFirst<GrillEventsTable>("WHERE account_scope = ? AND event_id = ?", {scope, id}))
//           throw GrillEventNotFound();                // rolls back; rethrown at co_await
//       tx.insert(GrillEventItemsCompanion{...});
//       return true;
//   });
//   auto watch = db.watch(TableId::FavoriteStates, [scope](SqlExecutor &tx) {
//       return tx.selectRows<FavoriteStatesTable>("WHERE account_scope = ? AND is_favorite = 1", {scope});
//   });
//   _subscription = watch.listen(this, [this](std::vector<StoredFavorite> rows) { … });
//
// Closures given to transaction(), read() and watch() run on the worker thread:
// capture inputs by value and touch nothing of the caller's thread.
class PyrelloDatabase
{
public:
    static constexpr const char *fileName = "pyrello_local_state.sqlite";

    // The file in the user's Documents folder (created when missing).
    PyrelloDatabase();
    explicit PyrelloDatabase(QString filePath);
    ~PyrelloDatabase();

    PyrelloDatabase(const PyrelloDatabase &) = delete;
    PyrelloDatabase &operator=(const PyrelloDatabase &) = delete;

    static QString defaultFilePath();
    const QString &filePath() const { return _filePath; }
    bool isClosed() const { return _closed; }

    // Holds this object's statements (and its watches' runs) in order without
    // reaching the worker, so nothing opens, creates or runs, until
    // resumeWork(); close() resumes first. A start uses it to keep making a
    // new file off the processor until its first frame is on screen.
    void holdWork();
    void resumeWork();

    // Reads -------------------------------------------------------------------
    template<typename Table>
    QCoro::Task<std::vector<typename Table::Row>> select(SqlText clauses = "", SqlParams params = {})
    {
        return read([clauses, params = std::move(params)](SqlExecutor &executor) {
            return executor.selectRows<Table>(clauses, params);
        });
    }

    template<typename Table>
    QCoro::Task<std::optional<typename Table::Row>> selectFirst(SqlText clauses = "", SqlParams params = {})
    {
        return read([clauses, params = std::move(params)](SqlExecutor &executor) {
            return executor.selectFirst<Table>(clauses, params);
        });
    }

    QCoro::Task<SqlRows> customSelect(SqlText sql, SqlParams params = {});

    // A closure of statements (reads, or writes that each commit at once) run
    // as one job on the worker, without a transaction.
    template<typename F>
    auto read(F work) -> QCoro::Task<std::invoke_result_t<F, SqlExecutor &>>
    {
        using R = std::invoke_result_t<F, SqlExecutor &>;
        return run<R>(std::function<R(SqlExecutor &)>(std::move(work)), databasedetail::Execution::Statements);
    }

    // Writes (each its own implicit transaction; results are changed-row counts) --
    template<typename Row>
    QCoro::Task<qint64> insert(Row row, InsertMode mode = InsertMode::Plain)
    {
        return read([row = std::move(row), mode](SqlExecutor &executor) { return executor.insert(row, mode); });
    }

    // A batch: every row in one transaction.
    template<typename Row>
    QCoro::Task<qint64> insertAll(std::vector<Row> rows, InsertMode mode = InsertMode::Plain)
    {
        return transaction(
            [rows = std::move(rows), mode](SqlExecutor &executor) { return executor.insertAll(rows, mode); });
    }

    template<typename Row>
    QCoro::Task<qint64> upsert(Row row)
    {
        return read([row = std::move(row)](SqlExecutor &executor) { return executor.upsert(row); });
    }

    template<typename Companion>
    QCoro::Task<qint64> upsert(Companion row, Companion onConflict)
    {
        return read([row = std::move(row), onConflict = std::move(onConflict)](SqlExecutor &executor) {
            return executor.upsert(row, onConflict);
        });
    }

    template<typename Companion>
    QCoro::Task<qint64> update(Companion changes, SqlText where, SqlParams params = {})
    {
        return read([changes = std::move(changes), where, params = std::move(params)](SqlExecutor &executor) {
            return executor.update(changes, where, params);
        });
    }

    template<typename Table>
    QCoro::Task<qint64> deleteWhere(SqlText where, SqlParams params = {})
    {
        return read([where, params = std::move(params)](SqlExecutor &executor) {
            return executor.template deleteWhere<Table>(where, params);
        });
    }

    // A custom write naming the tables it changes.
    QCoro::Task<qint64> customStatement(SqlText sql, SqlParams params, TableSet tables,
                                        WriteKind kind = WriteKind::Unknown);

    // One synchronous closure on the worker between BEGIN IMMEDIATE and COMMIT.
    // An exception rolls back and is rethrown at co_await; watchers then hear
    // nothing. Other openers' statements wait until it has ended.
    template<typename F>
    auto transaction(F work) -> QCoro::Task<std::invoke_result_t<F, SqlExecutor &>>
    {
        using R = std::invoke_result_t<F, SqlExecutor &>;
        return run<R>(std::function<R(SqlExecutor &)>(std::move(work)), databasedetail::Execution::Transaction);
    }

    // Watched queries ---------------------------------------------------------
    // `query` reads (only) `tables`; see WatchedQuery::listen.
    template<typename F>
    auto watch(TableSet tables, F query) -> WatchedQuery<std::invoke_result_t<F, SqlExecutor &>>
    {
        using R = std::invoke_result_t<F, SqlExecutor &>;
        return WatchedQuery<R>(this, tables, std::function<R(SqlExecutor &)>(std::move(query)));
    }

    // Looks whether another connection to the file (another program, another
    // process of the app) committed since the last look, by SQLite's data
    // version of the shared connection; when one did, every table is
    // announced to every opener's watchers, which read again. The first look
    // only notes the version. Returns whether it announced.
    QCoro::Task<bool> announceOutsideChanges();

    // Ends every watch of this object (calling their onDone), waits for its
    // operations in flight, and leaves the shared worker (which stops with its
    // last client). Later calls fail with StateError. Destroying the object
    // without close() ends its watches silently and abandons what is in flight.
    QCoro::Task<> close();

private:
    friend class databasedetail::WorkerCall;
    template<typename T>
    friend class WatchedQuery;

    // Runs on the worker, then resumes on this object's thread.
    using Delivery = std::function<void()>;
    // Runs a watched query (or reports why it could not run) and returns its delivery.
    using WatchRunner = std::function<Delivery(SqlExecutor *, std::exception_ptr)>;

    template<typename R>
    QCoro::Task<R> run(std::function<R(SqlExecutor &)> work, databasedetail::Execution mode)
    {
        auto slot = std::make_shared<databasedetail::ResultSlot<R>>();
        std::function<void(SqlExecutor &)> body = [slot, work = std::move(work)](SqlExecutor &executor) {
            slot->store(work, executor);
        };
        // A named awaiter: g++ 12 mishandles temporaries inside a co_await operand.
        databasedetail::WorkerCall call(this, std::move(body), mode);
        co_await call;
        co_return slot->take();
    }

    void submit(std::function<void(SqlExecutor &)> body, databasedetail::Execution mode,
                std::shared_ptr<std::exception_ptr> error, std::function<void()> resume);
    DatabaseWorker &worker();
    // Hands `job` to the worker, or keeps it while work is held.
    void dispatch(std::function<void(DatabaseWorker &)> job);
    WatchSubscription startWatch(TableSet tables, WatchRunner runner, QObject *context, std::function<void()> onDone);
    void runWatch(const std::shared_ptr<databasedetail::WatchEntry> &entry);
    void onTablesChanged(quint64 sequence, TableSet tables);
    void endWatches(bool notify);
    void leaveWorker();

    QString _filePath;
    std::unique_ptr<QObject> _context;
    std::shared_ptr<ClientChannel> _channel;
    std::shared_ptr<DatabaseWorker> _worker;
    std::vector<std::shared_ptr<databasedetail::WatchEntry>> _watches;
    bool _closed = false;
    // The data version of the shared connection at the last look (worker thread only).
    std::shared_ptr<qint64> _dataVersionSeen = std::make_shared<qint64>(-1);
    bool _held = false;
    std::vector<std::function<void(DatabaseWorker &)>> _heldJobs;
};

template<typename T>
QCoro::Task<T> WatchedQuery<T>::first() const
{
    return _database->run<T>(_query, databasedetail::Execution::Statements);
}

template<typename T>
WatchSubscription WatchedQuery<T>::listen(QObject *context, std::function<void(T)> onValue,
                                          std::function<void(std::exception_ptr)> onError,
                                          std::function<void()> onDone) const
{
    PyrelloDatabase::WatchRunner runner = [query = _query, onValue = std::move(onValue),
                                           onError = std::move(onError)](SqlExecutor *executor,
                                                                         std::exception_ptr failure) {
        if (!failure) {
            try {
                return PyrelloDatabase::Delivery([onValue, value = query(*executor)] { onValue(value); });
            } catch (...) {
                failure = std::current_exception();
            }
        }
        return PyrelloDatabase::Delivery([onError, failure] {
            if (onError) {
                onError(failure);
            }
        });
    };
    return _database->startWatch(_tables, std::move(runner), context, std::move(onDone));
}
