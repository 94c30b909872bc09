#pragma once

#include <QByteArray>
#include <QString>

#include <vector>

// One file of a stored ZIP.
struct StoredZipEntry
{
    QString path;
    QByteArray bytes;
};

// Writes a ZIP whose bytes depend on nothing but the entries: each entry stored
// (method 0) with its CRC-32, in the given order, names in UTF-8 with flag bit 11,
// the DOS time of 1980-01-01 00:00:00, version needed and made by 20, external
// attributes 0644 << 16, and no extra fields, comments, data descriptors or
// Zip64 records. The caller keeps the archive below 4 GiB and 65,535 entries.
// Each entry's bytes are let go of once copied in, so entries moved in are not
// held twice.
QByteArray writeStoredZip(std::vector<StoredZipEntry> entries);
