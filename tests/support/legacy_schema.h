#pragma once

#include <QString>
#include <QStringList>

class SqliteConnection;

// Database files as earlier versions of the application wrote them, built by
// SQL from what each schema version brought: the current tables minus the
// tables and columns that came later, the grill event tables without the
// account scope before version 34, the first three tables without it before
// version 2, and the one primary grill of version 24.
namespace legacyschema {

// The tables of a version-`version` file (1 … 35), in creation order.
QStringList tableNames(int version);

// The CREATE statements of that version's tables (and its index from 25 on).
QStringList schemaSql(int version);

// Writes the schema and sets user_version.
void writeSchema(SqliteConnection &connection, int version);

// A few representative rows in every table of the version, plus a queue
// counter above the highest queued row (rows 4 and 7 remain of 1 … 9).
void writeSampleRows(SqliteConnection &connection, int version);

// A new file at `path`: schema, then sample rows when asked.
void writeFile(const QString &path, int version, bool withSampleRows = true);

// The default collection's id in a file of that version ("favorites" up to 4).
QString defaultCollectionId(int version);

} // namespace legacyschema
