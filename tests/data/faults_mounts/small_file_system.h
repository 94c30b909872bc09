#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <cerrno>
#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

// A file system of a few pages, mounted on a fresh folder while this lives.
// The tests of this folder run in a mount namespace of their own (see
// tests/CMakeLists.txt), so nothing they mount is seen outside them and
// everything goes when they end. fill() takes every free byte, the way a
// disk fills up; makeFileReadOnly() turns a file read-only for whoever opens
// it from then on, as a changed permission does (a file already open stays
// writable through that opening).
class SmallFileSystem
{
public:
    explicit SmallFileSystem(qint64 bytes)
    {
        const QByteArray options = "size=" + QByteArray::number(bytes) + ",mode=0700";
        _mounted = _folder.isValid() && ::mount("tmpfs", QFile::encodeName(_folder.path()).constData(), "tmpfs",
                                                MS_NOSUID | MS_NODEV, options.constData()) == 0;
    }
    ~SmallFileSystem()
    {
        for (const QString &file : _readOnly) {
            ::umount2(QFile::encodeName(file).constData(), MNT_DETACH);
        }
        if (_mounted) {
            ::umount2(QFile::encodeName(_folder.path()).constData(), MNT_DETACH);
        }
    }
    SmallFileSystem(const SmallFileSystem &) = delete;
    SmallFileSystem &operator=(const SmallFileSystem &) = delete;

    bool isMounted() const { return _mounted; }
    QString filePath(const QString &name) const { return _folder.filePath(name); }

    // Writes a filler file until no byte is left; true when the disk is full.
    bool fill()
    {
        const int file = ::open(QFile::encodeName(filePath(fillerName)).constData(), O_WRONLY | O_CREAT | O_APPEND, 0600);
        if (file < 0) {
            return false;
        }
        const QByteArray block(64 * 1024, '\0');
        bool full = false;
        for (qsizetype size = block.size(); size > 0 && !full;) {
            const ssize_t written = ::write(file, block.constData(), size_t(size));
            if (written < 0) {
                full = errno == ENOSPC && size == 1;
                size /= 2; // the last pages go in smaller writes
            }
        }
        ::close(file);
        return full;
    }

    // Gives back what fill() took.
    bool makeRoom() { return QFile::remove(filePath(fillerName)); }

    bool makeFileReadOnly(const QString &path)
    {
        const QByteArray file = QFile::encodeName(path);
        if (::mount(file.constData(), file.constData(), nullptr, MS_BIND, nullptr) != 0) {
            return false;
        }
        _readOnly.append(path);
        return ::mount(nullptr, file.constData(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) == 0;
    }

private:
    static inline const QString fillerName = QStringLiteral("filler");

    QTemporaryDir _folder;
    bool _mounted = false;
    QStringList _readOnly;
};
