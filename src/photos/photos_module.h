#pragma once

#include "data/services/cook_log_photos/cook_log_photo_normalizer.h"

#include <QtGlobal>

// The photos module's entry point (see NormalizeCookLogPhotoFunction), declared
// for programs that build the module's source in instead of loading it.
extern "C" Q_DECL_EXPORT void pyrelloNormalizeCookLogPhoto(const QByteArray &bytes,
                                                           const CookLogPhotoNormalizerLimits &limits,
                                                           CookLogPhotoNormalizing &result);
