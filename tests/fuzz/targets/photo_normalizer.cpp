#include "fuzz_support.h"
#include "fuzz_target.h"

#include "core/errors.h"
#include "photos/photos_module.h"

// A picked image file (JPEG, PNG or WebP by content). Smaller decode limits
// than the app's keep each run quick; the code paths are the same.
PYRELLO_FUZZ_HARNESS(photo_normalizer)
{
    CookLogPhotoNormalizerLimits limits;
    limits.longestSide = 64;
    limits.maximumPixels = 1'000'000;
    limits.allocationLimitMegabytes = 64;
    try {
        const NormalizedCookLogPhoto photo = normalizeCookLogPhoto(input, limits, pyrelloNormalizeCookLogPhoto);
        if (photo.jpeg.isEmpty() || photo.size.isEmpty() || photo.size.width() > limits.longestSide
            || photo.size.height() > limits.longestSide) {
            fuzzFailure("a normalised photo is empty or larger than the limit");
        }
    } catch (const PyrelloError &) {
    }
}
