#pragma once

#include <QFile>
#include <QString>

#include <sys/stat.h>

// The permission bits of a file or folder, -1 when it is missing.
inline int fileMode(const QString &path)
{
    struct stat info = {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? int(info.st_mode & 07777) : -1;
}

// `mask` as the process's umask while this lives.
class ScopedUmask
{
public:
    explicit ScopedUmask(mode_t mask)
        : _previous(::umask(mask))
    {
    }
    ~ScopedUmask() { ::umask(_previous); }
    ScopedUmask(const ScopedUmask &) = delete;
    ScopedUmask &operator=(const ScopedUmask &) = delete;

private:
    mode_t _previous;
};

// The usual umask, 022, while this lives: a file made with the process's
// default mode is readable by everyone, so a test sees what the code narrows.
class Umask022 : public ScopedUmask
{
public:
    Umask022()
        : ScopedUmask(022)
    {
    }
};
