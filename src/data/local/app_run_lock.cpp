#include "data/local/app_run_lock.h"

#include "core/owner_only_folders.h"

#include <QFile>
#include <QFileInfo>

#include <atomic>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::atomic<bool> guestProcess{false};

// The whole file, read (shared: two apps on one file both hold it) or write.
struct flock wholeFile(short type)
{
    struct flock range = {};
    range.l_type = type;
    range.l_whence = SEEK_SET;
    range.l_start = 0;
    range.l_len = 0;
    return range;
}

} // namespace

AppRunLock::AppRunLock(const QString &databaseFile)
{
    makeOwnerOnlyFolders(QFileInfo(databaseFile).absolutePath());
    const QByteArray name = QFile::encodeName(lockFilePath(databaseFile));
    const int descriptor = ::open(name.constData(), O_RDONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (descriptor < 0) {
        return;
    }
    struct stat info = {};
    if (::fstat(descriptor, &info) == 0 && (info.st_mode & 07777) != 0600) {
        ::fchmod(descriptor, 0600); // an earlier file made looser, or under a umask that took the owner's bits
    }
    struct flock shared = wholeFile(F_RDLCK);
    if (::fcntl(descriptor, F_OFD_SETLK, &shared) != 0) {
        ::close(descriptor);
        return;
    }
    _descriptor = descriptor;
}

AppRunLock::~AppRunLock()
{
    if (_descriptor >= 0) {
        ::close(_descriptor);
    }
}

QString AppRunLock::lockFilePath(const QString &databaseFile)
{
    return databaseFile + QStringLiteral("-lock");
}

bool AppRunLock::isHeldOn(const QString &databaseFile)
{
    const QByteArray name = QFile::encodeName(lockFilePath(databaseFile));
    const int descriptor = ::open(name.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (descriptor < 0) {
        return false; // no app has run on this file since it was made
    }
    // Asks whether a writer's lock would fit, without taking one.
    struct flock probe = wholeFile(F_WRLCK);
    const bool held = ::fcntl(descriptor, F_OFD_GETLK, &probe) == 0 && probe.l_type != F_UNLCK;
    ::close(descriptor);
    return held;
}

void AppRunLock::setGuestProcess(bool guest)
{
    guestProcess = guest;
}

bool AppRunLock::isGuestProcess()
{
    return guestProcess;
}
