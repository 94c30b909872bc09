/*
 * Builds a cook log entry from its arguments, turns both instants into UTC and then checks the
 * stored values, so a broken rule ends in an ArgumentError and no entry exists.
 */
#include "domain/models/cook_log_entry.h"

#include "core/errors.h"

CookLogEntry::CookLogEntry(QString logId, QString recipeId, LocalizedText title, QStringList steps,
                           int completedStepIndex, QDateTime startedAt, QDateTime completedAt,
                           std::optional<QString> imageAssetName, std::optional<QString> notes,
                           std::optional<int> rating)
    : _logId(std::move(logId))
    , _recipeId(std::move(recipeId))
    , _title(std::move(title))
    , _steps(std::move(steps))
    , _completedStepIndex(completedStepIndex)
    , _startedAt(startedAt.toUTC())
    , _completedAt(completedAt.toUTC())
    , _imageAssetName(std::move(imageAssetName))
    , _notes(std::move(notes))
    , _rating(rating)
{
    // With three steps the indexes 0 to 2 pass and 3 fails. A cook that ends at the very instant
    // it started is accepted.
    if (_steps.isEmpty() || _completedStepIndex < 0 || _completedStepIndex >= _steps.size() ||
        _completedAt < _startedAt) {
        throw ArgumentError(QStringLiteral("snapshot"), QStringLiteral("A cook log requires a valid completed snapshot."));
    }
    // Absent notes skip the check, and an empty text passes it.
    if (_notes && _notes->size() > maximumNotesLength) {
        throw ArgumentError(QStringLiteral("notes"), QStringLiteral("Cook-log notes are too long."));
    }
    if (_rating && (*_rating < 1 || *_rating > maximumRating)) {
        throw ArgumentError(QStringLiteral("rating"), QStringLiteral("Cook-log rating must be between 1 and 5."));
    }
}
