/*
 * Runs the image work through a function pointer and turns the outcome it reports into a return
 * value or an exception. The overload taking a path looks the function up in the module and hands
 * over to the other one, so both fail alike once the function is found.
 */
#include "data/services/cook_log_photos/cook_log_photo_normalizer.h"

#include "core/errors.h"
#include "core/module_function.h"

NormalizedCookLogPhoto normalizeCookLogPhoto(const QByteArray &bytes, const CookLogPhotoNormalizerLimits &limits,
                                             NormalizeCookLogPhotoFunction normalize)
{
    // Starts out as DecodeFailed, so a function that leaves the result untouched is reported as a
    // failed decode.
    CookLogPhotoNormalizing result;
    normalize(bytes, limits, result);
    switch (result.outcome) {
    case CookLogPhotoNormalizing::Outcome::Normalized:
        return std::move(result.photo);
    case CookLogPhotoNormalizing::Outcome::EncodeFailed:
        throw StateError(QStringLiteral("Image encode failed."));
    case CookLogPhotoNormalizing::Outcome::DecodeFailed:
        break;
    }
    throw FormatError(QStringLiteral("Image decode failed."));
}

NormalizedCookLogPhoto normalizeCookLogPhoto(const QByteArray &bytes, const CookLogPhotoNormalizerLimits &limits,
                                             const QString &modulePath)
{
    return normalizeCookLogPhoto(
        bytes, limits, moduleFunction<NormalizeCookLogPhotoFunction>(modulePath, normalizeCookLogPhotoSymbol));
}

QString photosModuleBesideApp()
{
    return moduleBesideApp(QStringLiteral("pyrello_photos.so"));
}
