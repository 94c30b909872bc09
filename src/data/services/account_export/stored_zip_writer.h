#pragma once

#include "core/keyed_hash.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <optional>

class QIODevice;

// What a stored entry's headers and the export's manifest say of its bytes,
// taken over them piece by piece: length, CRC-32 and SHA-256.
class StoredZipEntryDigest
{
public:
    void add(QByteArrayView piece);

    qint64 size() const { return _size; }
    quint32 crc32() const { return _crc; }
    // Lower-case hexadecimal SHA-256 of the bytes added. Ends the digest.
    QString sha256Hex() { return _sha256.hex(); }

private:
    qint64 _size = 0;
    quint32 _crc = 0;
    Sha256Stream _sha256;
};

// Writes a ZIP whose bytes depend on nothing but the entries, straight to a
// device: each entry stored (method 0) with its CRC-32, in the order added,
// names in UTF-8 with flag bit 11, the DOS time of 1980-01-01 00:00:00, version
// needed and made by 20, external attributes 0644 << 16, and no extra fields,
// comments, data descriptors or Zip64 records. Each entry's length and CRC-32
// are given before its bytes (they stand in the local header in front of
// them), so the caller knows them in advance; archiveSize() tells the whole
// archive's size from the names and lengths alone. The caller keeps the
// archive below 4 GiB and 65,535 entries. Takes the SHA-256 of everything it
// writes as it goes, unless told the archive's digest is not wanted. Throws
// StateError when the device takes fewer bytes than it is given.
class StoredZipWriter
{
public:
    enum class Digest { Taken, NotWanted };

    explicit StoredZipWriter(QIODevice &out, Digest digest = Digest::Taken);
    ~StoredZipWriter();
    StoredZipWriter(const StoredZipWriter &) = delete;
    StoredZipWriter &operator=(const StoredZipWriter &) = delete;

    // Starts the entry `path`: its `size` bytes follow through addData().
    void beginEntry(const QString &path, quint32 crc32, quint32 size);
    void addData(QByteArrayView piece);

    // Writes the central directory and the end record; gives the archive's
    // SHA-256 as lower-case hexadecimal (a null text when it was not wanted).
    QString finish();

    // The bytes of an entry besides its data (local header, directory record).
    static qint64 entryOverhead(const QString &path);
    static constexpr qint64 endRecordSize = 22;

    static quint32 crc32Of(QByteArrayView bytes);

private:
    void put(QByteArrayView bytes);
    void startWriteBack();

    QIODevice &_out;
    std::optional<Sha256Stream> _sha256;
    QByteArray _directory;
    quint32 _offset = 0;
    quint16 _entries = 0;
    // When `out` is a file: its descriptor, where the archive starts in it,
    // and the end of what the disk was last asked to take.
    int _fd = -1;
    qint64 _fileStart = 0;
    quint32 _writeBackFrom = 0;
};
