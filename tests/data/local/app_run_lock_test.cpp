#include "data/local/app_run_lock.h"
#include "support/file_modes.h"
#include "support/utf8.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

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
        const QString database = QDir(dir.filePath(QString::fromLatin1(c.folder))).filePath(s("pyrello_local_state.sqlite"));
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
