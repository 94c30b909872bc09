/*
 * Runs SQL on a database file through a short-lived SQLite connection and turns a failure into
 * text.
 */
#include "support/another_program.h"

#include <QFile>

#include <sqlite3.h>

QString runSqlAsAnotherProgram(const QString &path, const char *sql)
{
    sqlite3 *connection = nullptr;
    QString error;
    if (sqlite3_open(QFile::encodeName(path).constData(), &connection) != SQLITE_OK
        || sqlite3_exec(connection, sql, nullptr, nullptr, nullptr) != SQLITE_OK) {
        // Copied now, since the message belongs to the connection closed below.
        error = QString::fromUtf8(connection ? sqlite3_errmsg(connection) : "out of memory");
        if (error.isEmpty()) {
            error = QStringLiteral("failed");
        }
    }
    sqlite3_close(connection);
    return error;
}
