/*
 * Describes the archive of finished cooks: an entry with its recipe snapshot, the heat curves and
 * the photo metadata. The snapshot and sample columns come from active_cook_tables.h, so they
 * match those of the running cook, with log_id in the place of session_id for samples. An entry
 * has to exist before its samples and photos, and deleting it deletes their rows. SQLite enforces
 * this only while foreign_keys is ON, which database_worker.cpp sets when it first opens the file.
 */
#pragma once

#include "data/local/active_cook_tables.h"
#include "data/local/table_schema.h"

// cook_log_entries: one row per finished cook.
#define PYRELLO_COOK_LOG_ENTRIES_COLUMNS(C)                                                          \
    C(QString, logId, "log_id", column::plain())                                                     \
    C(QString, recipeId, "recipe_id", column::plain())                                               \
    PYRELLO_RECIPE_SNAPSHOT_COLUMNS(C)                                                               \
    C(qint64, completedStepIndex, "completed_step_index", column::plain())                           \
    C(QDateTime, startedAtUtc, "started_at_utc", column::plain())                                    \
    C(QDateTime, completedAtUtc, "completed_at_utc", column::plain())                                \
    C(std::optional<QString>, sourceLocale, "source_locale", column::plain())                        \
    C(std::optional<QString>, imageAssetName, "image_asset_name", column::plain())                   \
    C(std::optional<QString>, notes, "notes", column::maxLength(2000))                               \
    C(std::optional<qint64>, rating, "rating", column::plain())
// notes has only an upper bound, so NULL and an empty text both fit, while 2001 characters do not.
// The tables below name cook_log_entries and log_id inside SQL strings that the compiler cannot
// check, so a rename here must be repeated there. Their cascade removes rows only; whatever is
// kept under a photo's storage_key needs a removal of its own.
PYRELLO_TABLE(CookLogEntriesTable, CookLogEntryRow, CookLogEntriesCompanion, PYRELLO_COOK_LOG_ENTRIES_COLUMNS)

// cook_log_probe_samples: the heat curves archived with a finished cook.
#define PYRELLO_COOK_LOG_PROBE_SAMPLES_COLUMNS(C)                                                            \
    C(QString, logId, "log_id", column::references("REFERENCES cook_log_entries (log_id) ON DELETE CASCADE")) \
    PYRELLO_PROBE_SAMPLE_COLUMNS(C)
PYRELLO_TABLE(CookLogProbeSamplesTable, CookLogProbeSampleRow, CookLogProbeSamplesCompanion,
              PYRELLO_COOK_LOG_PROBE_SAMPLES_COLUMNS)

// cook_log_photos: metadata of the photos of a cook-log entry.
#define PYRELLO_COOK_LOG_PHOTOS_COLUMNS(C)                                                                   \
    C(QString, photoId, "photo_id", column::plain())                                                         \
    C(QString, logId, "log_id", column::references("REFERENCES cook_log_entries (log_id) ON DELETE CASCADE")) \
    C(QString, storageKey, "storage_key", column::unique())                                                  \
    C(qint64, byteLength, "byte_length", column::plain())                                                    \
    C(qint64, width, "width", column::plain())                                                               \
    C(qint64, height, "height", column::plain())                                                             \
    C(QDateTime, addedAtUtc, "added_at_utc", column::plain())
PYRELLO_TABLE(CookLogPhotosTable, CookLogPhotoRow, CookLogPhotosCompanion, PYRELLO_COOK_LOG_PHOTOS_COLUMNS)
