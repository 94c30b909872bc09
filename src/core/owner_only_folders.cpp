/*
 * Creates missing folders from the top down and narrows the umask.
 */
#include "core/owner_only_folders.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <sys/stat.h>

bool makeOwnerOnlyFolders(const QString &folder)
{
    QStringList missing;
    // With only /a there, /a/b/c collects /a/b, then /a/b/c: parents come first.
    for (QFileInfo at(QFileInfo(folder).absoluteFilePath()); !at.exists(); at.setFile(at.absolutePath())) {
        missing.prepend(at.absoluteFilePath());
        // The root is its own parent, so the walk would not end without this.
        if (at.isRoot()) {
            break;
        }
    }
    for (const QString &path : std::as_const(missing)) {
        const QByteArray name = QFile::encodeName(path);
        if (::mkdir(name.constData(), 0700) == 0) {
            // The umask may have taken bits the owner needs.
            ::chmod(name.constData(), 0700);
        } else if (!QFileInfo(path).isDir()) {
            return false;
        }
    }
    return QFileInfo(folder).isDir();
}

void keepNewFilesToOwner()
{
    const mode_t started = ::umask(077); // reading the umask sets it: never looser meanwhile
    ::umask(started | 077);
}
