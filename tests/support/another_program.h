#pragma once

#include <QString>

// Runs `sql` on the database file at `path` through a connection of its own,
// the way another program would, and closes it. Empty when every statement
// ran; SQLite's message otherwise.
QString runSqlAsAnotherProgram(const QString &path, const char *sql);
