#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// What a database file holds, read as another program would: `sql` run over
// the file at `path` through a read-only connection of its own, each row's
// columns as text (NULL as an empty string). Empty when the file or the
// query fails; `error` then says why.
QList<QStringList> storedRows(const QString &path, const QString &sql, QString *error = nullptr);
