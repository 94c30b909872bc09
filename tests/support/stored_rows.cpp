/*
 * Runs one query through SQLite's C interface and copies each row out as text, with a single
 * cleanup path for success and failure.
 */
#include "support/stored_rows.h"

#include <sqlite3.h>

QList<QStringList> storedRows(const QString &path, const QString &sql, QString *error)
{
    QList<QStringList> rows;
    sqlite3 *connection = nullptr;
    sqlite3_stmt *statement = nullptr;
    const auto failed = [&] {
        if (error) {
            *error = QString::fromUtf8(sqlite3_errmsg(connection));
        }
    };
    if (sqlite3_open_v2(path.toUtf8().constData(), &connection, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK ||
        sqlite3_prepare_v2(connection, sql.toUtf8().constData(), -1, &statement, nullptr) != SQLITE_OK) {
        failed();
    } else {
        int step = SQLITE_ROW;
        while ((step = sqlite3_step(statement)) == SQLITE_ROW) {
            QStringList row;
            for (int column = 0; column < sqlite3_column_count(statement); ++column) {
                const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(statement, column));
                row << (text ? QString::fromUtf8(text) : QString());
            }
            rows << row;
        }
        // An error midway discards the rows read so far, so a partial result is not mistaken for a
        // full one.
        if (step != SQLITE_DONE) {
            failed();
            rows.clear();
        }
    }
    // The statement goes first, since SQLite refuses to close a connection with unfinalized
    // statements. Both calls accept null.
    sqlite3_finalize(statement);
    sqlite3_close(connection);
    return rows;
}
