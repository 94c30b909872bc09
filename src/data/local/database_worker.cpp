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
#include <array>
#include <map>
#include <optional>
#include <set>

#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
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

// What the last clean close of the local database leaves in its lock file
// ("<database>-lock"): the database file as that close left it, its identity
// (device and inode), size, change and status-change times to the
// nanosecond and the 100 bytes of its header, taken once the last connection
// had folded its journal in and removed it. A file that still matches it was
// changed by nothing since: no other program wrote it, no run of the app
// ended without closing it (each first use forgets the record before its
// first write), and no journal waits beside it. The full check of every
// page and index, whose time grows with the data, is needed only for a file
// that does not match.
//
// Every failure here (no lock file, a file system that refuses the write)
// leaves no record, so the next first use checks the file in full.
namespace cleanclose {

constexpr const char *mark = "pyrello clean close 1";
constexpr int headerSize = 100;
constexpr qsizetype longestRecord = 512;

// The database file as it is now, in the record's words, and its change time.
struct FileState
{
    QByteArray text;
    timespec changed{};
};

bool later(const timespec &a, const timespec &b)
{
    return a.tv_sec != b.tv_sec ? a.tv_sec > b.tv_sec : a.tv_nsec > b.tv_nsec;
}

std::optional<FileState> stateOf(const QByteArray &file)
{
    const int descriptor = ::open(file.constData(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0) {
        return std::nullopt;
    }
    struct stat info = {};
    char header[headerSize] = {};
    const bool read = ::fstat(descriptor, &info) == 0 && S_ISREG(info.st_mode)
                      && ::pread(descriptor, header, headerSize, 0) == qMin<qint64>(headerSize, info.st_size);
    ::close(descriptor);
    if (!read) {
        return std::nullopt;
    }
    FileState state;
    state.changed = info.st_mtim;
    state.text =
        QByteArray(mark) + ' ' + QByteArray::number(quint64(info.st_dev)) + ' '
        + QByteArray::number(quint64(info.st_ino)) + ' ' + QByteArray::number(qint64(info.st_size)) + ' '
        + QByteArray::number(qint64(info.st_mtim.tv_sec)) + '.' + QByteArray::number(qint64(info.st_mtim.tv_nsec)) + ' '
        + QByteArray::number(qint64(info.st_ctim.tv_sec)) + '.' + QByteArray::number(qint64(info.st_ctim.tv_nsec)) + ' '
        + QByteArray(header, int(qMin<qint64>(headerSize, info.st_size))).toHex() + '\n';
    return state;
}

// A journal with something in it: the file alone is not the whole database.
bool journalWaits(const QByteArray &file)
{
    for (const char *suffix : {"-wal", "-journal"}) {
        struct stat info = {};
        if (::stat((file + suffix).constData(), &info) == 0 && (!S_ISREG(info.st_mode) || info.st_size > 0)) {
            return true;
        }
    }
    return false;
}

QByteArray lockFileOf(const QString &databaseFile)
{
    return QFile::encodeName(AppRunLock::lockFilePath(databaseFile));
}

// True when `databaseFile` is exactly as the last clean close left it.
bool isAsLeft(const QString &databaseFile)
{
    const int descriptor = ::open(lockFileOf(databaseFile).constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (descriptor < 0) {
        return false;
    }
    struct stat written = {};
    char buffer[longestRecord];
    const ssize_t size = ::fstat(descriptor, &written) == 0 ? ::pread(descriptor, buffer, sizeof buffer, 0) : -1;
    ::close(descriptor);
    if (size <= 0) {
        return false;
    }
    const QByteArray file = QFile::encodeName(databaseFile);
    const std::optional<FileState> now = stateOf(file);
    return now && now->text == QByteArray(buffer, int(size)) && later(written.st_mtim, now->changed)
           && !journalWaits(file);
}

// Forgets the record: from now on the file is no longer as a close left it.
// Run before the first write of a first use.
void forget(const QString &databaseFile)
{
    const int descriptor = ::open(lockFileOf(databaseFile).constData(), O_WRONLY | O_CLOEXEC | O_NOFOLLOW);
    if (descriptor < 0) {
        return;
    }
    struct stat info = {};
    if (::fstat(descriptor, &info) == 0 && info.st_size > 0) {
        [[maybe_unused]] const int emptied = ::ftruncate(descriptor, 0);
    }
    ::close(descriptor);
}

// Records `databaseFile` as it is now, after the last connection closed. No
// record when a write-ahead journal is still beside it (another connection,
// in this process or another, still has the file open).
void record(const QString &databaseFile)
{
    const QByteArray file = QFile::encodeName(databaseFile);
    struct stat journal = {};
    if (::stat((file + "-wal").constData(), &journal) == 0 || journalWaits(file)) {
        return;
    }
    const int descriptor =
        ::open(lockFileOf(databaseFile).constData(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (descriptor < 0) {
        return;
    }
    // The clock of the file system ticks coarsely (a few milliseconds): a
    // change within the tick of the file's last change would show the same
    // time. The record counts only once it was written in a later tick, which
    // takes a few short waits at most; a file system of whole seconds gets
    // no record.
    constexpr int attempts = 50;
    for (int attempt = 0; attempt < attempts; ++attempt) {
        const std::optional<FileState> state = stateOf(file);
        struct stat written = {};
        if (!state || ::ftruncate(descriptor, 0) != 0
            || ::pwrite(descriptor, state->text.constData(), std::size_t(state->text.size()), 0) != state->text.size()
            || ::fstat(descriptor, &written) != 0) {
            break;
        }
        if (later(written.st_mtim, state->changed)) {
            ::close(descriptor);
            return;
        }
        const timespec tick{0, 1'000'000};
        ::nanosleep(&tick, nullptr);
    }
    [[maybe_unused]] const int emptied = ::ftruncate(descriptor, 0);
    ::close(descriptor);
}

} // namespace cleanclose

// The file holds the user's notes, events and name, so only its owner may
// read it. A new file is made owner-only before SQLite writes a byte into it
// (SQLite gives the journals it makes the database's own mode); true when it
// was made here.
bool makeOwnerOnlyFile(const QString &path)
{
    const int made = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (made < 0) {
        return false;
    }
    ::close(made);
    return true;
}

// A file, or a journal, that an earlier run made with the umask's mode loses
// its group and other bits; run on a file that passed its checks, before the
// first write (a file the app refuses is left as it is, its mode too). A run
// on a file its owner had made read-only leaves journals that are read-only
// too: once the file is the owner's to write again, so are its journals, or
// nothing could ever be written. The folder is the user's own and is left as
// it is.
void keepToOwner(const QString &path)
{
    const QByteArray file = QFile::encodeName(path);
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

// The journals beside the file before SQLite opened it. A refused file is left
// with none it did not have: SQLite removes the write-ahead journal and its
// index that reading a file of that mode made when the connection closes,
// after folding the journal into the file. A journal that was there already
// is not folded in (that would write the file); its index made by the
// reading goes.
class JournalsBefore
{
public:
    explicit JournalsBefore(const QString &path)
        : _file(QFile::encodeName(path))
    {
        for (std::size_t i = 0; i < suffixes.size(); ++i) {
            struct stat info = {};
            _present[i] = ::lstat((_file + suffixes[i]).constData(), &info) == 0;
        }
    }

    // On the refused connection, before it closes.
    void keepTheirJournal(SqliteConnection &connection) const
    {
        if (_present[0]) {
            sqlite3_db_config(connection.handle(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
        }
    }

    // After the refused connection closed.
    void removeTheNewOnes() const
    {
        for (std::size_t i = 0; i < suffixes.size(); ++i) {
            if (!_present[i]) {
                ::unlink((_file + suffixes[i]).constData());
            }
        }
    }

private:
    static constexpr std::array<const char *, 3> suffixes = {"-wal", "-shm", "-journal"};
    QByteArray _file;
    std::array<bool, 3> _present = {};
};

// The tables of `connection`'s file that are not SQLite's own, with their columns.
std::map<QString, std::set<QString>> tablesOf(SqliteConnection &connection)
{
    std::map<QString, std::set<QString>> tables;
    for (const SqlRow &row : connection.query("SELECT name FROM sqlite_schema WHERE type = 'table' "
                                              "AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\'")) {
        std::set<QString> &columns = tables[row.text(u"name")];
        for (const SqlRow &column : connection.query("SELECT name FROM pragma_table_info(?)", {row.text(u"name")})) {
            columns.insert(column.text(u"name"));
        }
    }
    return tables;
}

// A file of this app's schema, or a new one, is all that is ever written.
// Another program's database is refused: one with tables but no schema
// version; one whose version no app writes (below 0); one of an earlier
// version without the tables every version of the app has had; and one of
// this version with a table that is not the app's or not of the app's
// columns. (A table of the app that is missing is no sign of another
// program: the stores fail where they need it.)
void refuseWhatIsNotOurs(SqliteConnection &connection, int stored)
{
    const auto foreign = [] {
        return ForeignDatabaseError(QStringLiteral("The local database's file holds another program's tables."));
    };
    if (stored < 0) {
        throw ForeignDatabaseError(
            QStringLiteral("The local database's file carries the version %1, which no app writes.").arg(stored));
    }
    if (stored == 0) {
        if (connection.integerPragma("SELECT COUNT(*) FROM sqlite_schema") != 0) {
            throw foreign();
        }
        return;
    }
    const std::map<QString, std::set<QString>> found = tablesOf(connection);
    for (TableId first : {TableId::FavoriteStates, TableId::PendingFavoriteOperations, TableId::AppMetadata}) {
        if (!found.contains(QLatin1String(localschema::table(first).sqlName))) {
            throw foreign();
        }
    }
    if (stored != localschema::version) {
        return;
    }
    for (const auto &table : found) {
        const auto schema =
            std::find_if(localschema::allTables().begin(), localschema::allTables().end(),
                         [&table](const TableSchema *ours) { return table.first == QLatin1String(ours->sqlName); });
        if (schema == localschema::allTables().end()) {
            throw foreign();
        }
        std::set<QString> expected;
        for (const ColumnSchema &column : (*schema)->columns) {
            expected.insert(QLatin1String(column.sqlName));
        }
        if (table.second != expected) {
            throw foreign();
        }
    }
}

// A file that is damaged anywhere in its pages or indexes is refused too. The
// full check compares every index with its table, which the quick one does
// not: a damaged key index would otherwise let a second row in beside the
// one it lost. It reads the whole file, so it runs only where damage can have
// come in: a file changed since the app's last clean close (by another
// program, by a disk, by a run that ended without closing it).
void refuseWhatIsDamaged(SqliteConnection &connection, DatabaseWorker::OpeningCheck check)
{
    if (check == DatabaseWorker::OpeningCheck::None) {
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
// is written before the checks pass (`beforeFirstWrite` runs then). The
// schema step and the new user_version share one transaction, so a failed
// step leaves the file as it was; journal_mode cannot change inside a
// transaction. The busy time-out comes first: another process reading the
// file (a background sync) must make the first creation wait, not fail.
// Returns the check that ran (none for a file without schema).
DatabaseWorker::OpeningCheck initialise(SqliteConnection &connection, DatabaseWorker::OpeningCheck check,
                                        const std::function<void()> &beforeFirstWrite)
{
    connection.exec("PRAGMA busy_timeout = 5000");
    const int stored = int(connection.integerPragma("PRAGMA user_version"));
    schemaupgrade::refuseNewerVersion(stored);
    refuseWhatIsNotOurs(connection, stored);
    if (stored == 0) {
        check = DatabaseWorker::OpeningCheck::None;
    }
    refuseWhatIsDamaged(connection, check);
    beforeFirstWrite();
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
    return check;
}

std::mutex checkObserverMutex;
DatabaseWorker::OpeningCheckObserver checkObserver;

void tellCheck(const QString &path, DatabaseWorker::OpeningCheck check)
{
    std::lock_guard lock(checkObserverMutex);
    if (checkObserver) {
        checkObserver(path, check);
    }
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
    const bool opened = bool(_connection);
    if (_connection && AppRunLock::isGuestProcess() && AppRunLock::isHeldOn(_filePath)) {
        // An app started on the file since this guest opened it. A last
        // connection that finds no other connection's lock checkpoints the
        // journal and removes it; the app's SQLite locks forbid that, but the
        // guest does not count on them: the journal stays for the app.
        int keep = 1;
        sqlite3_file_control(_connection->handle(), "main", SQLITE_FCNTL_PERSIST_WAL, &keep);
    }
    _connection.reset();
    if (opened) {
        cleanclose::record(_filePath);
    }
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
    const bool made = makeOwnerOnlyFile(_filePath);
    const OpeningCheck needed = !made && cleanclose::isAsLeft(_filePath) ? OpeningCheck::None : OpeningCheck::Full;
    const JournalsBefore journals(_filePath);
    auto connection = std::make_unique<SqliteConnection>(_filePath);
    bool accepted = false;
    OpeningCheck ran = needed;
    try {
        ran = initialise(*connection, needed, [this, &accepted] {
            accepted = true;
            keepToOwner(_filePath);
            cleanclose::forget(_filePath);
        });
    } catch (...) {
        _initialisationError = std::current_exception();
        if (!accepted) {
            journals.keepTheirJournal(*connection);
            connection.reset();
            journals.removeTheNewOnes();
        }
        throw;
    }
    tellCheck(_filePath, ran);
    _connection = std::move(connection);
    return *_connection;
}

void DatabaseWorker::setOpeningCheckObserver(OpeningCheckObserver observer)
{
    std::lock_guard lock(checkObserverMutex);
    checkObserver = std::move(observer);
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
