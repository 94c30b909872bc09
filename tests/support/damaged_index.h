#pragma once

#include <QByteArray>
#include <QString>

// Damages the database file at `path` the way a torn write can: the entry of
// the index `indexName` that holds `key` gets one byte of that key changed,
// so the index no longer finds the row it was made for, while every page
// stays well formed (only the full integrity check, which compares each
// index with its table, sees it). The index must fit in its root page, as a
// small one does. The file must not be open; its journal is folded in first.
// False, with `error` saying why, when that cannot be done.
bool damageIndexEntry(const QString &path, const QString &indexName, const QByteArray &key, QString *error);

// The file's bytes; empty when it cannot be read.
QByteArray fileBytes(const QString &path);
