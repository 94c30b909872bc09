#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <cstdio>

// Keeps the toolkit's messages (warnings and the like) printed while this
// lives, for a test that checks a step leaves none; each is still printed.
class QtMessageLog
{
public:
    QtMessageLog()
    {
        current() = this;
        _previous = qInstallMessageHandler(&QtMessageLog::handle);
    }
    ~QtMessageLog()
    {
        qInstallMessageHandler(_previous);
        current() = nullptr;
    }
    QtMessageLog(const QtMessageLog &) = delete;
    QtMessageLog &operator=(const QtMessageLog &) = delete;

    // The messages that contain `text`.
    QStringList containing(const QString &text) const { return _messages.filter(text); }

private:
    static QtMessageLog *&current()
    {
        static QtMessageLog *log = nullptr;
        return log;
    }

    static void handle(QtMsgType type, const QMessageLogContext &context, const QString &message)
    {
        if (QtMessageLog *log = current()) {
            log->_messages.append(message);
            if (log->_previous) {
                log->_previous(type, context, message);
            } else {
                std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
            }
        }
    }

    QStringList _messages;
    QtMessageHandler _previous = nullptr;
};
