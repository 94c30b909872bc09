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

// The usual umask, 022, while this lives: a file made with the process's
// default mode is readable by everyone, so a test sees what the code narrows.
class Umask022
{
public:
    Umask022()
        : _previous(::umask(022))
    {
    }
    ~Umask022() { ::umask(_previous); }
    Umask022(const Umask022 &) = delete;
    Umask022 &operator=(const Umask022 &) = delete;

private:
    mode_t _previous;
};
