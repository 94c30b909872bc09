#pragma once

#include <QByteArray>
#include <QList>
#include <QTemporaryDir>

#include <utility>

// A home folder of its own for a run of the whole application: HOME and the
// XDG configuration and data folders point into a fresh temporary folder
// while this lives, and are restored afterwards.
class TemporaryHome
{
public:
    TemporaryHome()
    {
        for (const char *name : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME"}) {
            _saved.append({name, qgetenv(name)});
        }
        qputenv("HOME", _folder.path().toUtf8());
        qputenv("XDG_CONFIG_HOME", _folder.filePath(QStringLiteral(".config")).toUtf8());
        qputenv("XDG_DATA_HOME", _folder.filePath(QStringLiteral(".local/share")).toUtf8());
    }
    ~TemporaryHome()
    {
        for (const auto &[name, value] : _saved) {
            qputenv(name, value);
        }
    }
    TemporaryHome(const TemporaryHome &) = delete;
    TemporaryHome &operator=(const TemporaryHome &) = delete;

    bool isValid() const { return _folder.isValid(); }
    QString filePath(const QString &name) const { return _folder.filePath(name); }

private:
    QTemporaryDir _folder;
    QList<std::pair<const char *, QByteArray>> _saved;
};
