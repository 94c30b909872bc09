#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QString>

#include <array>
#include <cstdint>

// Pictures made in the tests, in the bytes a camera or an editor would write.
namespace test_images {

// A picture of `width` x `height` in `format` ("JPG", "PNG", "WEBP"): grey,
// with a red block in the top-left corner.
inline QByteArray encoded(int width, int height, const char *format)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(QColor(128, 128, 128));
    for (int y = 0; y < std::min(height, std::max(1, height / 4)); ++y) {
        for (int x = 0; x < std::min(width, std::max(1, width / 4)); ++x) {
            image.setPixelColor(x, y, QColor(220, 20, 20));
        }
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format, QByteArray(format) == "JPG" ? 95 : -1);
    return bytes;
}

inline void appendBigEndian(QByteArray &bytes, quint32 value, int size)
{
    for (int shift = (size - 1) * 8; shift >= 0; shift -= 8) {
        bytes.append(char((value >> shift) & 0xFF));
    }
}

// `jpeg` with an APP1 EXIF segment after its SOI: Make "Pyr" and the given
// orientation (big-endian TIFF, one IFD).
inline QByteArray withExifOrientation(const QByteArray &jpeg, int orientation)
{
    QByteArray tiff("MM\x00\x2a", 4);
    appendBigEndian(tiff, 8, 4);          // IFD0 right after the header
    appendBigEndian(tiff, 2, 2);          // two entries, by tag
    appendBigEndian(tiff, 0x010F, 2);     // Make
    appendBigEndian(tiff, 2, 2);          // ASCII
    appendBigEndian(tiff, 4, 4);          // four bytes, inline
    tiff.append("Pyr\0", 4);
    appendBigEndian(tiff, 0x0112, 2);     // Orientation
    appendBigEndian(tiff, 3, 2);          // SHORT
    appendBigEndian(tiff, 1, 4);
    appendBigEndian(tiff, quint32(orientation) << 16, 4);
    appendBigEndian(tiff, 0, 4);          // no next IFD
    QByteArray segment("Exif\0\0", 6);
    segment.append(tiff);
    QByteArray marker("\xFF\xE1", 2);
    appendBigEndian(marker, quint32(segment.size() + 2), 2);
    return jpeg.left(2) + marker + segment + jpeg.mid(2);
}

inline quint32 crc32(const QByteArray &bytes)
{
    quint32 crc = 0xFFFFFFFFu;
    for (const char c : bytes) {
        crc ^= quint8(c);
        for (int k = 0; k < 8; ++k) {
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
        }
    }
    return crc ^ 0xFFFFFFFFu;
}

inline void appendChunk(QByteArray &png, const char *type, const QByteArray &data)
{
    appendBigEndian(png, quint32(data.size()), 4);
    const QByteArray typed = QByteArray(type, 4) + data;
    png.append(typed);
    appendBigEndian(png, crc32(typed), 4);
}

// A well-formed PNG of a few hundred bytes that declares width x height
// pixels of 8-bit RGB, with a little compressed data.
inline QByteArray pngDeclaring(quint32 width, quint32 height)
{
    QByteArray png("\x89PNG\r\n\x1a\n", 8);
    QByteArray header;
    appendBigEndian(header, width, 4);
    appendBigEndian(header, height, 4);
    header.append("\x08\x02\x00\x00\x00", 5);
    appendChunk(png, "IHDR", header);
    appendChunk(png, "IDAT", qCompress(QByteArray(4000, '\0')).mid(4)); // the zlib stream
    appendChunk(png, "IEND", {});
    return png;
}

struct StartOfFrame
{
    bool baseline = false;
    int components = 0;
    std::array<int, 3> sampling{}; // the packed h/v factors of each component
};

// The first SOF segment of a JPEG.
inline StartOfFrame startOfFrame(const QByteArray &jpeg)
{
    StartOfFrame frame;
    int i = 2;
    while (i + 4 <= jpeg.size()) {
        if (quint8(jpeg[i]) != 0xFF) {
            break;
        }
        const int marker = quint8(jpeg[i + 1]);
        const int length = (quint8(jpeg[i + 2]) << 8) | quint8(jpeg[i + 3]);
        if (marker >= 0xC0 && marker <= 0xC3) {
            frame.baseline = marker == 0xC0;
            frame.components = quint8(jpeg[i + 9]);
            for (int c = 0; c < std::min(frame.components, 3); ++c) {
                frame.sampling[std::size_t(c)] = quint8(jpeg[i + 10 + c * 3 + 1]);
            }
            return frame;
        }
        i += 2 + length;
    }
    return frame;
}

} // namespace test_images
