#pragma once

#include <QByteArray>
#include <QSize>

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

// Decodes JPEG, PNG or WebP by content. Fails with FormatError "Image decode
// failed." when the bytes cannot be decoded or the picture exceeds the limits,
// and with StateError when encoding fails. Safe to run off the UI thread.
NormalizedCookLogPhoto normalizeCookLogPhoto(const QByteArray &bytes, const CookLogPhotoNormalizerLimits &limits = {});
