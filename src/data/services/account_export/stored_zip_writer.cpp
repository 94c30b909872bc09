#include "data/services/account_export/stored_zip_writer.h"

#include "core/allocator.h"

#include <QtEndian>

#include <zlib.h>

namespace {

constexpr quint16 zipVersion = 20;
constexpr quint16 utf8NamesFlag = 0x0800;
constexpr quint16 storedMethod = 0;
constexpr quint16 dosTime = 0x0000; // 00:00:00
constexpr quint16 dosDate = 0x0021; // 1980-01-01
constexpr quint32 fileMode0644 = 0644u << 16;
// How many bytes of entries are let go of between two returns of free memory.
constexpr qsizetype releaseStep = 8 << 20;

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

quint32 crcOf(const QByteArray &bytes)
{
    uLong crc = crc32(0L, Z_NULL, 0);
    const auto *data = reinterpret_cast<const Bytef *>(bytes.constData());
    qsizetype left = bytes.size();
    // zlib takes lengths as uInt; feed large entries in slices.
    while (left > 0) {
        const uInt chunk = uInt(std::min<qsizetype>(left, 1 << 30));
        crc = crc32(crc, data, chunk);
        data += chunk;
        left -= chunk;
    }
    return quint32(crc);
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

} // namespace

QByteArray writeStoredZip(std::vector<StoredZipEntry> entries)
{
    QByteArray zip;
    QByteArray directory;
    qsizetype total = 22;
    for (const StoredZipEntry &entry : entries) {
        total += 30 + 46 + 2 * entry.path.toUtf8().size() + entry.bytes.size();
    }
    zip.reserve(total);

    qsizetype released = 0;
    for (StoredZipEntry &entry : entries) {
        const QByteArray name = entry.path.toUtf8();
        const quint32 crc = crcOf(entry.bytes);
        const quint32 size = quint32(entry.bytes.size());
        const quint32 offset = quint32(zip.size());

        put32(zip, 0x04034b50);
        putCommonFields(zip, crc, size, quint16(name.size()));
        zip.append(name);
        zip.append(entry.bytes);
        released += entry.bytes.size();
        entry.bytes = QByteArray();
        if (released >= releaseStep) {
            returnFreedMemoryToTheSystem();
            released = 0;
        }

        put32(directory, 0x02014b50);
        put16(directory, zipVersion); // made by
        putCommonFields(directory, crc, size, quint16(name.size()));
        put16(directory, 0); // comment length
        put16(directory, 0); // disk number start
        put16(directory, 0); // internal attributes
        put32(directory, fileMode0644);
        put32(directory, offset);
        directory.append(name);
    }

    const quint32 directoryOffset = quint32(zip.size());
    zip.append(directory);
    put32(zip, 0x06054b50);
    put16(zip, 0); // this disk
    put16(zip, 0); // disk with the directory
    put16(zip, quint16(entries.size()));
    put16(zip, quint16(entries.size()));
    put32(zip, quint32(directory.size()));
    put32(zip, directoryOffset);
    put16(zip, 0); // comment length
    return zip;
}
