#include "photos/photos_module.h"

#include <QBuffer>
#include <QColorSpace>
#include <QImage>
#include <QImageIOHandler>
#include <QImageReader>
#include <QTransform>

#include <libexif/exif-data.h>

#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <memory>
#include <optional>

// jpeglib.h needs FILE and size_t declared first.
#include <jpeglib.h>

// libjpeg and libexif live only in this module, which the app loads on the
// first photo it adds.

namespace {

using Outcome = CookLogPhotoNormalizing::Outcome;

bool isJpeg(const QByteArray &bytes)
{
    return bytes.size() >= 3 && uchar(bytes[0]) == 0xFF && uchar(bytes[1]) == 0xD8 && uchar(bytes[2]) == 0xFF;
}

// The source JPEG's EXIF block ("Exif\0\0" and the TIFF data) without its
// orientation tag, or empty when it has none or it cannot be read.
QByteArray exifWithoutOrientation(const QByteArray &bytes)
{
    if (!isJpeg(bytes)) {
        return {};
    }
    ExifData *data = exif_data_new();
    if (!data) {
        return {};
    }
    const auto release = std::unique_ptr<ExifData, void (*)(ExifData *)>(data, exif_data_unref);
    // Keep the entries as they are: no mandatory tags added, none dropped.
    exif_data_unset_option(data, EXIF_DATA_OPTION_FOLLOW_SPECIFICATION);
    exif_data_unset_option(data, EXIF_DATA_OPTION_IGNORE_UNKNOWN_TAGS);
    exif_data_load_data(data, reinterpret_cast<const unsigned char *>(bytes.constData()), unsigned(bytes.size()));
    bool any = false;
    for (ExifContent *content : data->ifd) {
        if (content && content->count > 0) {
            any = true;
        }
    }
    if (!any) {
        return {};
    }
    for (ExifContent *content : data->ifd) {
        if (ExifEntry *orientation = exif_content_get_entry(content, EXIF_TAG_ORIENTATION)) {
            exif_content_remove_entry(content, orientation);
        }
    }
    unsigned char *saved = nullptr;
    unsigned int savedSize = 0;
    exif_data_save_data(data, &saved, &savedSize);
    if (!saved) {
        return {};
    }
    QByteArray block(reinterpret_cast<const char *>(saved), qsizetype(savedSize));
    free(saved);
    // One APP1 segment holds at most 65533 bytes of data.
    return block.size() <= 65533 ? block : QByteArray();
}

// The size of `size` with its longer side brought down to `longestSide`
// (halves rounded away from zero), or `size` when it is small enough.
QSize fittedSize(QSize size, int longestSide)
{
    const int longer = std::max(size.width(), size.height());
    if (longer <= longestSide) {
        return size;
    }
    const double factor = double(longestSide) / longer;
    return {std::max(1, int(std::lround(size.width() * factor))),
            std::max(1, int(std::lround(size.height() * factor)))};
}

struct Decoded
{
    QImage image;
    QImageIOHandler::Transformations orientation;
};

// Decodes as stored, without turning it upright yet (none when the bytes
// cannot be decoded or the picture exceeds the limits). A JPEG is decoded
// straight at its stored size (libjpeg scales while decoding, the rest is
// smoothed), so a camera picture never takes its full size in memory.
std::optional<Decoded> decode(const QByteArray &bytes, const CookLogPhotoNormalizerLimits &limits)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer); // the format by content, never by a name
    reader.setAutoTransform(false);
    reader.setAllocationLimit(limits.allocationLimitMegabytes);
    const QSize declared = reader.size();
    if (!declared.isValid() || qint64(declared.width()) * declared.height() > limits.maximumPixels) {
        return std::nullopt;
    }
    if (isJpeg(bytes)) {
        const QSize stored = fittedSize(declared, limits.longestSide);
        if (stored != declared) {
            reader.setScaledSize(stored);
            reader.setQuality(100); // the smooth path for what the decoder's own scaling leaves
        }
    }
    const QImageIOHandler::Transformations orientation = reader.transformation();
    QImage image = reader.read();
    if (image.isNull()) {
        return std::nullopt;
    }
    return Decoded{std::move(image), orientation};
}

QImage fitted(const QImage &image, int longestSide)
{
    const QSize size = fittedSize(image.size(), longestSide);
    if (size == image.size()) {
        return image;
    }
    const bool palette = image.format() == QImage::Format_Indexed8 || image.format() == QImage::Format_Mono
                         || image.format() == QImage::Format_MonoLSB;
    return image.scaled(size, Qt::IgnoreAspectRatio, palette ? Qt::FastTransformation : Qt::SmoothTransformation);
}

// Turns the (already small) picture upright as its EXIF orientation says.
QImage upright(QImage image, QImageIOHandler::Transformations orientation)
{
    if (orientation == QImageIOHandler::TransformationRotate270) {
        return image.transformed(QTransform().rotate(270));
    }
    image = image.mirrored(orientation.testFlag(QImageIOHandler::TransformationMirror),
                           orientation.testFlag(QImageIOHandler::TransformationFlip));
    if (orientation.testFlag(QImageIOHandler::TransformationRotate90)) {
        image = image.transformed(QTransform().rotate(90));
    }
    return image;
}

struct JpegErrorManager
{
    jpeg_error_mgr base;
    std::jmp_buf jump;
};

void exitByJump(j_common_ptr info)
{
    std::longjmp(reinterpret_cast<JpegErrorManager *>(info->err)->jump, 1);
}

// Baseline, 4:4:4, with the EXIF block and the ICC profile when given; none
// when libjpeg fails. Nothing with a destructor lives between setjmp and the
// libjpeg calls.
std::optional<QByteArray> encode(const QImage &rgb, int quality, const QByteArray &exif, const QByteArray &icc)
{
    jpeg_compress_struct info{};
    JpegErrorManager errors{};
    unsigned char *output = nullptr;
    unsigned long outputSize = 0;
    info.err = jpeg_std_error(&errors.base);
    errors.base.error_exit = exitByJump;
    if (setjmp(errors.jump)) {
        jpeg_destroy_compress(&info);
        free(output);
        return std::nullopt;
    }
    jpeg_create_compress(&info);
    jpeg_mem_dest(&info, &output, &outputSize);
    info.image_width = JDIMENSION(rgb.width());
    info.image_height = JDIMENSION(rgb.height());
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    for (int c = 0; c < info.num_components; ++c) {
        info.comp_info[c].h_samp_factor = 1;
        info.comp_info[c].v_samp_factor = 1;
    }
    info.optimize_coding = TRUE; // still baseline: only the Huffman tables are tuned
    jpeg_start_compress(&info, TRUE);
    if (!exif.isEmpty()) {
        jpeg_write_marker(&info, JPEG_APP0 + 1, reinterpret_cast<const JOCTET *>(exif.constData()),
                          unsigned(exif.size()));
    }
    if (!icc.isEmpty()) {
        jpeg_write_icc_profile(&info, reinterpret_cast<const JOCTET *>(icc.constData()), unsigned(icc.size()));
    }
    while (info.next_scanline < info.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(rgb.constScanLine(int(info.next_scanline)));
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    QByteArray jpeg(reinterpret_cast<const char *>(output), qsizetype(outputSize));
    free(output);
    return jpeg;
}

} // namespace

extern "C" Q_DECL_EXPORT void pyrelloNormalizeCookLogPhoto(const QByteArray &bytes,
                                                           const CookLogPhotoNormalizerLimits &limits,
                                                           CookLogPhotoNormalizing &result)
{
    result = CookLogPhotoNormalizing{};
    const std::optional<Decoded> decoded = decode(bytes, limits);
    if (!decoded) {
        return;
    }
    const QByteArray icc =
        decoded->image.colorSpace().isValid() ? decoded->image.colorSpace().iccProfile() : QByteArray();
    QImage rgb = upright(fitted(decoded->image, limits.longestSide), decoded->orientation)
                     .convertToFormat(QImage::Format_RGB888);
    if (rgb.isNull()) {
        return;
    }
    std::optional<QByteArray> jpeg = encode(rgb, limits.quality, exifWithoutOrientation(bytes), icc);
    if (!jpeg) {
        result.outcome = Outcome::EncodeFailed;
        return;
    }
    result.outcome = Outcome::Normalized;
    result.photo = NormalizedCookLogPhoto{std::move(*jpeg), rgb.size()};
}
