/*
 * Builds the metadata of one cook-log photo, converting its time to UTC before checking the
 * identifiers and sizes.
 */
#include "domain/models/cook_log_photo.h"

#include "core/errors.h"
#include "domain/models/text_trim.h"

CookLogPhoto::CookLogPhoto(QString photoId, QString logId, QString storageKey, qint64 byteLength, int width,
                           int height, QDateTime addedAt)
    : _photoId(std::move(photoId))
    , _logId(std::move(logId))
    , _storageKey(std::move(storageKey))
    , _byteLength(byteLength)
    , _width(width)
    , _height(height)
    , _addedAt(addedAt.toUTC())
{
    // Trimming serves the blank test alone: " a " passes and is stored with its spaces, while a
    // text of spaces fails.
    if (trimEcmaScriptWhitespace(_photoId).isEmpty() || trimEcmaScriptWhitespace(_logId).isEmpty() ||
        trimEcmaScriptWhitespace(_storageKey).isEmpty() || _byteLength < 1 || _width < 1 || _height < 1) {
        throw ArgumentError(QStringLiteral("photo"), QStringLiteral("A cook-log photo requires valid local metadata."));
    }
}
