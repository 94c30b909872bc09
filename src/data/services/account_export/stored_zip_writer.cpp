#include "data/services/account_export/stored_zip_writer.h"

#include "core/errors.h"
#include "data/services/account_export/side_by_side.h"

#include <QFileDevice>
#include <QIODevice>
#include <QtEndian>

#include <zlib.h>

#include <algorithm>
#include <utility>

#ifdef Q_OS_LINUX
#include <fcntl.h>
#endif

namespace {

constexpr quint16 zipVersion = 20;
constexpr quint16 utf8NamesFlag = 0x0800;
constexpr quint16 storedMethod = 0;
constexpr quint16 dosTime = 0x0000; // 00:00:00
constexpr quint16 dosDate = 0x0021; // 1980-01-01
constexpr quint32 fileMode0644 = 0644u << 16;

void put16(QByteArray &out, quint16 value)
{
    char bytes[2];
    qToLittleEndian(value, bytes);
    out.append(bytes, 2);
}

void put32(QByteArray &out, quint32 value)
{
    char bytes[4];
    qToLittleEndian(value, bytes);
    out.append(bytes, 4);
}

quint32 crcAfter(quint32 crc, QByteArrayView bytes)
{
    uLong value = crc;
    const auto *data = reinterpret_cast<const Bytef *>(bytes.data());
    qsizetype left = bytes.size();
    // zlib takes lengths as uInt; feed large pieces in slices.
    while (left > 0) {
        const uInt chunk = uInt(std::min<qsizetype>(left, 1 << 30));
        value = ::crc32(value, data, chunk);
        data += chunk;
        left -= chunk;
    }
    return quint32(value);
}

// The fields local and central headers share, from "version needed" to the name length.
void putCommonFields(QByteArray &out, quint32 crc, quint32 size, quint16 nameLength)
{
    put16(out, zipVersion);
    put16(out, utf8NamesFlag);
    put16(out, storedMethod);
    put16(out, dosTime);
    put16(out, dosDate);
    put32(out, crc);
    put32(out, size); // compressed
    put32(out, size); // uncompressed
    put16(out, nameLength);
    put16(out, 0); // extra field length
}

// Pieces from this size on are hashed on a thread of their own while they are
// written: the digest then costs no time of its own.
constexpr qsizetype hashBesideBytes = 256 << 10;

// A file is written in parts of at most this size, and the disk is asked to
// take what was written once this much has come since it was last asked.
constexpr qsizetype writePartBytes = 4 << 20;

} // namespace

void StoredZipEntryDigest::add(QByteArrayView piece)
{
    _size += piece.size();
    _crc = crcAfter(_crc, piece);
    _sha256.add(piece);
}

StoredZipWriter::StoredZipWriter(QIODevice &out, Digest digest)
    : _out(out)
{
    if (digest == Digest::Taken) {
        _sha256.emplace();
    }
    if (const auto *file = qobject_cast<QFileDevice *>(&out)) {
        _fd = file->handle();
        _fileStart = file->pos();
    }
}

StoredZipWriter::~StoredZipWriter() = default;

quint32 StoredZipWriter::crc32Of(QByteArrayView bytes)
{
    return crcAfter(0, bytes);
}

qint64 StoredZipWriter::entryOverhead(const QString &path)
{
    return 30 + 46 + 2 * path.toUtf8().size();
}

// Starts the disk's write of what the file was given since the last start,
// without waiting for it: the flush at the end then waits only for the rest,
// instead of for the whole archive.
void StoredZipWriter::startWriteBack()
{
#ifdef Q_OS_LINUX
    if (_fd >= 0 && qsizetype(_offset - _writeBackFrom) >= writePartBytes) {
        ::sync_file_range(_fd, _fileStart + _writeBackFrom, _offset - _writeBackFrom, SYNC_FILE_RANGE_WRITE);
        _writeBackFrom = _offset;
    }
#endif
}

void StoredZipWriter::put(QByteArrayView bytes)
{
    if (bytes.isEmpty()) {
        return;
    }
    const auto write = [&] {
        for (qsizetype done = 0; done < bytes.size();) {
            const qsizetype part = std::min(bytes.size() - done, writePartBytes);
            if (_out.write(bytes.data() + done, part) != part) {
                throw StateError(QStringLiteral("The archive could not be written: ") + _out.errorString());
            }
            done += part;
            _offset += quint32(part);
            startWriteBack();
        }
    };
    if (!_sha256) {
        write();
    } else if (bytes.size() >= hashBesideBytes) {
        runSideBySide(write, [&] { _sha256->add(bytes); });
    } else {
        write();
        _sha256->add(bytes);
    }
}

void StoredZipWriter::beginEntry(const QString &path, quint32 crc32, quint32 size)
{
    const QByteArray name = path.toUtf8();
    const quint32 offset = _offset;

    QByteArray header;
    header.reserve(30 + name.size());
    put32(header, 0x04034b50);
    putCommonFields(header, crc32, size, quint16(name.size()));
    header.append(name);
    put(header);

    put32(_directory, 0x02014b50);
    put16(_directory, zipVersion); // made by
    putCommonFields(_directory, crc32, size, quint16(name.size()));
    put16(_directory, 0); // comment length
    put16(_directory, 0); // disk number start
    put16(_directory, 0); // internal attributes
    put32(_directory, fileMode0644);
    put32(_directory, offset);
    _directory.append(name);
    ++_entries;
}

void StoredZipWriter::addData(QByteArrayView piece)
{
    put(piece);
}

QString StoredZipWriter::finish()
{
    const quint32 directoryOffset = _offset;
    const quint32 directorySize = quint32(_directory.size());
    QByteArray end = std::exchange(_directory, {});
    put32(end, 0x06054b50);
    put16(end, 0); // this disk
    put16(end, 0); // disk with the directory
    put16(end, _entries);
    put16(end, _entries);
    put32(end, directorySize);
    put32(end, directoryOffset);
    put16(end, 0); // comment length
    put(end);
    return _sha256 ? _sha256->hex() : QString();
}
