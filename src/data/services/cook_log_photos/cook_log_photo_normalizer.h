#pragma once

#include <QByteArray>
#include <QSize>
#include <QString>

// A picked image made fit for the photo store: a baseline JPEG of quality 88
// without chroma subsampling, upright (its EXIF orientation applied and the
// tag removed), at most 2000 pixels on the longer side, keeping the source's
// other EXIF data (JPEG sources) and its colour profile.
struct NormalizedCookLogPhoto
{
    QByteArray jpeg;
    QSize size;
};

struct CookLogPhotoNormalizerLimits
{
    int longestSide = 2000;
    int quality = 88;
    // What a decode may take: a small file can declare an enormous picture.
    qint64 maximumPixels = 120'000'000;
    int allocationLimitMegabytes = 512;
};

// What the photos module makes of one picked image.
struct CookLogPhotoNormalizing
{
    enum class Outcome { Normalized, DecodeFailed, EncodeFailed };
    Outcome outcome = Outcome::DecodeFailed;
    NormalizedCookLogPhoto photo; // when normalized
};

// The photos module's entry point (an extern "C" function of this name):
// decodes JPEG, PNG or WebP by content and encodes the stored JPEG (libjpeg,
// libexif). Safe to run off the UI thread.
using NormalizeCookLogPhotoFunction = void (*)(const QByteArray &bytes, const CookLogPhotoNormalizerLimits &limits,
                                               CookLogPhotoNormalizing &result);
inline constexpr char normalizeCookLogPhotoSymbol[] = "pyrelloNormalizeCookLogPhoto";

// Normalises through `normalize`. Fails with FormatError "Image decode
// failed." when the bytes cannot be decoded or the picture exceeds the limits,
// and with StateError when encoding fails.
NormalizedCookLogPhoto normalizeCookLogPhoto(const QByteArray &bytes, const CookLogPhotoNormalizerLimits &limits,
                                             NormalizeCookLogPhotoFunction normalize);

// The same through the photos module at `modulePath`, loaded on the first
// photo (so no start pays for the picture libraries); a module that cannot be
// loaded fails with StateError. Safe to run off the UI thread.
NormalizedCookLogPhoto normalizeCookLogPhoto(const QByteArray &bytes, const CookLogPhotoNormalizerLimits &limits,
                                             const QString &modulePath);

// pyrello_photos.so beside the running executable.
QString photosModuleBesideApp();
