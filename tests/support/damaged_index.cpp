#include "support/damaged_index.h"

#include <QFile>

#include <sqlite3.h>

namespace {

// The root page of `indexName`, read through a connection of its own whose
// close folds a write-ahead journal into the file; 0 when there is none.
int rootPageOf(const QString &path, const QString &indexName, QString *error)
{
    sqlite3 *db = nullptr;
    int root = 0;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
        sqlite3_stmt *statement = nullptr;
        const QByteArray sql = "SELECT rootpage FROM sqlite_schema WHERE type = 'index' AND name = '"
            + indexName.toUtf8() + "'";
        if (sqlite3_prepare_v2(db, sql.constData(), -1, &statement, nullptr) == SQLITE_OK
            && sqlite3_step(statement) == SQLITE_ROW) {
            root = sqlite3_column_int(statement, 0);
        }
        sqlite3_finalize(statement);
    }
    if (root == 0) {
        *error = QStringLiteral("no index %1 in %2: %3").arg(indexName, path, QString::fromUtf8(sqlite3_errmsg(db)));
    }
    sqlite3_close(db);
    return root;
}

} // namespace

bool damageIndexEntry(const QString &path, const QString &indexName, const QByteArray &key, QString *error)
{
    const int root = rootPageOf(path, indexName, error);
    if (root == 0) {
        return false;
    }
    QByteArray bytes = fileBytes(path);
    if (bytes.size() < 100) {
        *error = QStringLiteral("%1 is too short").arg(path);
        return false;
    }
    // The page size is a big-endian 16-bit value at offset 16; 1 means 65536.
    int pageSize = (quint8(bytes[16]) << 8) | quint8(bytes[17]);
    if (pageSize == 1) {
        pageSize = 65536;
    }
    const qsizetype start = qsizetype(root - 1) * pageSize;
    const qsizetype at = bytes.indexOf(key, start);
    if (at < 0 || at + key.size() > start + pageSize) {
        *error = QStringLiteral("the root page of %1 does not hold the key").arg(indexName);
        return false;
    }
    // The last character of the key, within the same class (a digit stays a
    // digit, a letter a letter), so the entry still sorts as one of its kind.
    char &last = bytes[at + key.size() - 1];
    last = last == '0' ? '1' : last == 'a' ? 'b' : char(last - 1);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
        *error = QStringLiteral("%1 cannot be written").arg(path);
        return false;
    }
    return true;
}

QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
