#include "data/local/app_run_lock.h"
#include "data/local/pyrello_database.h"
#include "support/file_modes.h"
#include "support/task_helpers.h"
#include "support/utf8.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

// The app's lock beside its database is seen by any opener of the file while
// it is held and only then, and its file is its owner's alone whatever the
// umask or an earlier run left; a folder it makes is the owner's alone.
TEST(AppRunLock, IsSeenWhileHeldAndItsFileIsTheOwnersAlone)
{
    struct Case
    {
        const char *what;
        const char *folder; // under the temporary folder
        int leftBefore;     // the mode of a lock file an earlier run left, or -1
    };
    const Case cases[] = {
        {"a first run", "Documents", -1},
        {"a missing folder", "new/Documents", -1},
        {"a file left readable to everyone", "Documents", 0644},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        const QString folder = dir.filePath(QString::fromLatin1(c.folder));
        const QString database = QDir(folder).filePath(s("pyrello_local_state.sqlite"));
        const QString lockFile = AppRunLock::lockFilePath(database);
        if (c.leftBefore >= 0) {
            ASSERT_TRUE(QDir().mkpath(QFileInfo(database).absolutePath()));
            ASSERT_TRUE(QFile(lockFile).open(QIODevice::WriteOnly));
            ASSERT_EQ(::chmod(QFile::encodeName(lockFile).constData(), mode_t(c.leftBefore)), 0);
        }
        const ScopedUmask umask(0);

        const bool heldBefore = AppRunLock::isHeldOn(database);
        bool held = false;
        bool seen = false;
        {
            const AppRunLock lock(database);
            held = lock.isHeld();
            seen = AppRunLock::isHeldOn(database);
        }

        EXPECT_FALSE(heldBefore);
        EXPECT_TRUE(held);
        EXPECT_TRUE(seen);
        EXPECT_FALSE(AppRunLock::isHeldOn(database));
        EXPECT_EQ(fileMode(lockFile), 0600);
        if (c.leftBefore < 0) {
            EXPECT_EQ(fileMode(QFileInfo(database).absolutePath()), 0700);
        }
    }
}

namespace {

// Another process holding the app's lock on `database`, as a running app
// does, until it is released; the child makes nothing but system calls.
class LockHoldingChild
{
public:
    explicit LockHoldingChild(const QString &database)
    {
        const QByteArray lockFile = QFile::encodeName(AppRunLock::lockFilePath(database));
        int held[2] = {-1, -1};
        if (::pipe(held) != 0 || ::pipe(_release) != 0) {
            return;
        }
        _pid = ::fork();
        if (_pid == 0) {
            ::close(_release[1]);
            const int descriptor = ::open(lockFile.constData(), O_RDONLY | O_CREAT | O_CLOEXEC, 0600);
            struct flock shared = {};
            shared.l_type = F_RDLCK;
            shared.l_whence = SEEK_SET;
            const bool locked = descriptor >= 0 && ::fcntl(descriptor, F_OFD_SETLK, &shared) == 0;
            const char answer = locked ? 'y' : 'n';
            [[maybe_unused]] const auto written = ::write(held[1], &answer, 1);
            char released = 0;
            [[maybe_unused]] const auto read = ::read(_release[0], &released, 1); // until the parent lets go
            ::_exit(0);
        }
        ::close(held[1]);
        ::close(_release[0]);
        char answer = 0;
        _holds = _pid > 0 && ::read(held[0], &answer, 1) == 1 && answer == 'y';
        ::close(held[0]);
    }
    ~LockHoldingChild()
    {
        ::close(_release[1]);
        if (_pid > 0) {
            ::waitpid(_pid, nullptr, 0);
        }
    }
    LockHoldingChild(const LockHoldingChild &) = delete;
    LockHoldingChild &operator=(const LockHoldingChild &) = delete;

    bool holds() const { return _holds; }

private:
    int _release[2] = {-1, -1};
    pid_t _pid = -1;
    bool _holds = false;
};

struct GuestProcess
{
    GuestProcess() { AppRunLock::setGuestProcess(true); }
    ~GuestProcess() { AppRunLock::setGuestProcess(false); }
};

} // namespace

// A guest of the database (the background sync) whose last connection closes
// after an app has started on the file leaves the journal in place for the
// app, whatever locks of the app's SQLite are there; without an app it
// closes as ever, the journal checkpointed into the file and removed.
TEST(AppRunLock, AGuestLeavesTheJournalToAnAppThatStartedMeanwhile)
{
    const GuestProcess guest;
    for (const bool appStarted : {false, true}) {
        SCOPED_TRACE(appStarted ? "an app started meanwhile" : "no app");
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        const QString file = dir.filePath(s("pyrello_local_state.sqlite"));
        auto database = std::make_shared<PyrelloDatabase>(file);
        runTask(database->customStatement("INSERT INTO app_metadata (account_scope, key, value) "
                                          "VALUES ('anonymous', 'k', 'v')",
                                          {}, TableId::AppMetadata));
        ASSERT_TRUE(QFile::exists(file + s("-wal")));
        std::optional<LockHoldingChild> app;
        if (appStarted) {
            app.emplace(file);
            ASSERT_TRUE(app->holds());
        }

        runTask(database->close());

        EXPECT_EQ(QFile::exists(file + s("-wal")), appStarted);
        EXPECT_EQ(QFile::exists(file + s("-shm")), appStarted);
    }
}
