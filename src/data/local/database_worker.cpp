#include "data/local/database_worker.h"

#include "core/owner_only_folders.h"
#include "data/local/app_run_lock.h"
#include "data/local/database_errors.h"
#include "data/local/local_schema.h"
#include "data/local/schema_upgrade.h"
#include "data/local/sqlite_connection.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMetaObject>
#include <QObject>
#include <QStandardPaths>

#include <sqlite3.h>

#include <algorithm>
#include <map>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

ClientChannel::ClientChannel(QObject *context, ChangeHandler onChange)
    : _context(context)
    , _onChange(std::move(onChange))
{
}

void ClientChannel::post(std::function<void()> work)
{
    std::lock_guard lock(_mutex);
    if (_context) {
        QMetaObject::invokeMethod(_context, std::move(work), Qt::QueuedConnection);
    }
}

void ClientChannel::notifyChanged(quint64 sequence, TableSet tables)
{
    std::lock_guard lock(_mutex);
    if (_context) {
        QMetaObject::invokeMethod(
            _context, [handler = &_onChange, sequence, tables] { (*handler)(sequence, tables); },
            Qt::QueuedConnection);
    }
}

void ClientChannel::close()
{
    std::lock_guard lock(_mutex);
    _context = nullptr;
}

namespace {

// The process-wide table of open workers, by database file. Adding one under
// the mutex is what makes the first of two racing openers win; stopping a
// worker under it means a new opener never meets a worker that is shutting down.
struct OpenWorkers
{
    struct Entry
    {
        std::shared_ptr<DatabaseWorker> worker;
        int clients = 0;
    };

    std::mutex mutex;
    std::map<QString, Entry> workers;

    static OpenWorkers &instance()
    {
        static OpenWorkers table;
        return table;
    }
};

// SQLite's temporary files go to the platform's temporary folder. Set once per
// process, before the first connection opens; a failed lookup is retried.
void setTemporaryDirectoryOnce()
{
    static std::mutex mutex;
    static bool done = false;
    std::lock_guard lock(mutex);
    if (done) {
        return;
    }
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::TempLocation);
    if (folder.isEmpty()) {
        throw DatabaseError(SQLITE_CANTOPEN, QStringLiteral("The temporary folder is not known."));
    }
    sqlite3_temp_directory = sqlite3_mprintf("%s", QDir::toNativeSeparators(folder).toUtf8().constData());
    done = true;
}

// The file holds the user's notes, events and name, so only its owner may
// read it. A new file is made owner-only before SQLite writes a byte into it
// (SQLite gives the journals it makes the database's own mode); a file, or a
// journal, that an earlier run made with the umask's mode loses its group and
// other bits. A run on a file its owner had made read-only leaves journals
// that are read-only too: once the file is the owner's to write again, so are
// its journals, or nothing could ever be written. The folder is the user's own
// and is left as it is.
void keepToOwner(const QString &path)
{
    const QByteArray file = QFile::encodeName(path);
    const int made = ::open(file.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (made >= 0) {
        ::close(made);
        return;
    }
    struct stat database = {};
    const bool writable = ::stat(file.constData(), &database) == 0 && (database.st_mode & S_IWUSR) != 0;
    for (const char *suffix : {"", "-wal", "-shm", "-journal"}) {
        const QByteArray name = file + suffix;
        struct stat info = {};
        if (::stat(name.constData(), &info) != 0 || !S_ISREG(info.st_mode)) {
            continue;
        }
        mode_t wanted = info.st_mode & 0700;
        if (*suffix != '\0' && writable) {
            wanted |= S_IRUSR | S_IWUSR;
        }
        if (wanted != (info.st_mode & 07777)) {
            ::chmod(name.constData(), wanted);
        }
    }
}

// Something other than a file in the database's place (a folder, a pipe, a
// device) is never opened: SQLite would read and write it as a file.
void refuseWhatIsNoFile(const QString &path)
{
    struct stat info = {};
    if (::stat(QFile::encodeName(path).constData(), &info) == 0 && !S_ISREG(info.st_mode)) {
        throw DatabaseError(SQLITE_CANTOPEN, QStringLiteral("The local database's place holds no file."));
    }
}

// A file of this app's schema, or a new one, is all that is ever written:
// another program's database (tables, but no schema version) is refused, and
// so is a file that is damaged anywhere in its pages or indexes. The full
// check compares every index
// with its table, which the quick one does not: a damaged key index would
// otherwise let a second row in beside the one it lost.
void refuseWhatIsNotOurs(SqliteConnection &connection, int stored)
{
    if (stored == 0) {
        if (connection.integerPragma("SELECT COUNT(*) FROM sqlite_schema") != 0) {
            throw ForeignDatabaseError(QStringLiteral("The local database's file holds another program's tables."));
        }
        return;
    }
    // A stored value outside a CHECK is no damage of the file: the stores
    // refuse such a value where they read it.
    connection.exec("PRAGMA ignore_check_constraints = ON");
    const SqlRows found = connection.query("PRAGMA integrity_check(1)");
    connection.exec("PRAGMA ignore_check_constraints = OFF");
    const QString verdict = found.empty() ? QString() : found.front().at(0).toText();
    if (verdict != QLatin1String("ok")) {
        throw DatabaseError(SQLITE_CORRUPT, QStringLiteral("The local database is damaged: %1").arg(verdict));
    }
}

// First use of a file: check it, create or upgrade, then the PRAGMAs. Nothing
// is written before the checks pass. The schema step and the new user_version
// share one transaction, so a failed step leaves the file as it was;
// journal_mode cannot change inside a transaction. The busy time-out comes
// first: another process reading the file (the notification agent, a
// background sync) must make the first creation wait, not fail.
void initialise(SqliteConnection &connection)
{
    connection.exec("PRAGMA busy_timeout = 5000");
    const int stored = int(connection.integerPragma("PRAGMA user_version"));
    schemaupgrade::refuseNewerVersion(stored);
    refuseWhatIsNotOurs(connection, stored);
    if (stored != localschema::version) {
        connection.exec("BEGIN IMMEDIATE");
        try {
            if (stored == 0) {
                localschema::create(connection);
            } else {
                schemaupgrade::upgrade(connection, stored);
            }
            connection.exec("PRAGMA user_version = " + std::to_string(localschema::version));
            connection.exec("COMMIT");
        } catch (...) {
            connection.rollbackQuietly();
            throw;
        }
    }
    connection.exec("PRAGMA foreign_keys = ON");
    connection.exec("PRAGMA journal_mode = WAL");
}

} // namespace

std::shared_ptr<DatabaseWorker> DatabaseWorker::acquire(const QString &filePath)
{
    const QString key = QFileInfo(filePath).absoluteFilePath();
    OpenWorkers &openWorkers = OpenWorkers::instance();
    std::lock_guard lock(openWorkers.mutex);
    OpenWorkers::Entry &entry = openWorkers.workers[key];
    if (!entry.worker) {
        entry.worker = std::make_shared<DatabaseWorker>(key);
    }
    ++entry.clients;
    return entry.worker;
}

void DatabaseWorker::release(const std::shared_ptr<DatabaseWorker> &worker)
{
    OpenWorkers &openWorkers = OpenWorkers::instance();
    std::lock_guard lock(openWorkers.mutex);
    auto found = openWorkers.workers.find(worker->filePath());
    if (found == openWorkers.workers.end() || found->second.worker != worker) {
        return;
    }
    if (--found->second.clients == 0) {
        std::shared_ptr<DatabaseWorker> last = std::move(found->second.worker);
        openWorkers.workers.erase(found);
        {
            std::lock_guard jobs(last->_mutex);
            last->_stopping = true;
        }
        last->_wake.notify_all();
        last->_thread.join();
    }
}

DatabaseWorker::DatabaseWorker(QString filePath) : _filePath(std::move(filePath))
{
    _thread = std::thread([this] { loop(); });
}

DatabaseWorker::~DatabaseWorker()
{
    if (_thread.joinable()) {
        {
            std::lock_guard lock(_mutex);
            _stopping = true;
        }
        _wake.notify_all();
        _thread.join();
    }
}

void DatabaseWorker::submit(Job job)
{
    {
        std::lock_guard lock(_mutex);
        _jobs.push_back(std::move(job));
    }
    _wake.notify_one();
}

void DatabaseWorker::attach(const std::shared_ptr<ClientChannel> &client)
{
    std::lock_guard lock(_mutex);
    _clients.push_back(client);
}

void DatabaseWorker::detach(const std::shared_ptr<ClientChannel> &client)
{
    std::lock_guard lock(_mutex);
    _clients.erase(std::remove(_clients.begin(), _clients.end(), client), _clients.end());
}

void DatabaseWorker::loop()
{
    for (;;) {
        Job job;
        {
            std::unique_lock lock(_mutex);
            _wake.wait(lock, [this] { return _stopping || !_jobs.empty(); });
            if (_jobs.empty()) {
                break;
            }
            job = std::move(_jobs.front());
            _jobs.pop_front();
        }
        job(*this);
    }
    if (_connection && AppRunLock::isGuestProcess() && AppRunLock::isHeldOn(_filePath)) {
        // An app started on the file since this guest opened it. A last
        // connection that finds no other connection's lock checkpoints the
        // journal and removes it; the app's SQLite locks forbid that, but the
        // guest does not count on them: the journal stays for the app.
        int keep = 1;
        sqlite3_file_control(_connection->handle(), "main", SQLITE_FCNTL_PERSIST_WAL, &keep);
    }
    _connection.reset();
}

SqliteConnection &DatabaseWorker::connection()
{
    if (_initialisationError) {
        std::rethrow_exception(_initialisationError);
    }
    if (_connection) {
        return *_connection;
    }
    setTemporaryDirectoryOnce();
    // A Documents folder that does not exist yet is created, the owner's
    // alone; otherwise the database could never open.
    makeOwnerOnlyFolders(QFileInfo(_filePath).absolutePath());
    refuseWhatIsNoFile(_filePath);
    keepToOwner(_filePath);
    auto connection = std::make_unique<SqliteConnection>(_filePath);
    try {
        initialise(*connection);
    } catch (...) {
        _initialisationError = std::current_exception();
        throw;
    }
    _connection = std::move(connection);
    return *_connection;
}

void DatabaseWorker::announce(TableSet tables)
{
    if (tables.isEmpty()) {
        return;
    }
    ++_commitSequence;
    std::lock_guard lock(_mutex);
    for (const std::shared_ptr<ClientChannel> &client : _clients) {
        client->notifyChanged(_commitSequence, tables);
    }
}
