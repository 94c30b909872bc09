/*
 * Describes a cook in progress: its single session row, its timers and its probe samples. The
 * recipe snapshot and the sample columns are macros of their own that the cook log uses as well,
 * so an edit to either changes the active and the archived tables together. A changed column set
 * needs a new schema version with an upgrade step, because database_worker.cpp refuses a file of
 * the current version whose columns differ. Timers and samples hold session_id as a plain column
 * without a REFERENCES clause, so removing the session row does not remove them by cascade.
 */
#pragma once

#include "data/local/table_schema.h"

// The recipe as it was when a cook started: title and subtitle (LocalizedText
// maps as JSON with their fallback codes) and the step texts (JSON array).
#define PYRELLO_RECIPE_SNAPSHOT_COLUMNS(C)                                                        \
    C(QString, titleJson, "title_json", column::plain())                                          \
    C(QString, titleFallbackLanguageCode, "title_fallback_language_code", column::plain())        \
    C(QString, subtitleJson, "subtitle_json", column::plain())                                    \
    C(QString, subtitleFallbackLanguageCode, "subtitle_fallback_language_code", column::plain())  \
    C(QString, stepsJson, "steps_json", column::plain())

// active_cook_sessions: the one running cook (singleton row).
#define PYRELLO_ACTIVE_COOK_SESSIONS_COLUMNS(C)                                                       \
    C(qint64, singletonId, "singleton_id", column::defaultsTo("1"))                                   \
    C(QString, sessionId, "session_id", column::plain())                                              \
    C(QString, recipeId, "recipe_id", column::plain())                                                \
    PYRELLO_RECIPE_SNAPSHOT_COLUMNS(C)                                                                \
    C(qint64, currentStepIndex, "current_step_index", column::defaultsTo("0"))                        \
    C(QDateTime, startedAtUtc, "started_at_utc", column::plain())                                     \
    C(QDateTime, updatedAtUtc, "updated_at_utc", column::plain())                                     \
    C(std::optional<QString>, sourceLocale, "source_locale", column::plain())                         \
    C(std::optional<QString>, imageAssetName, "image_asset_name", column::plain())                    \
    C(bool, persistProbeHistory, "persist_probe_history", column::defaultsTo("0"))                    \
    C(std::optional<QDateTime>, probeHistoryEnabledAtUtc, "probe_history_enabled_at_utc", column::plain()) \
    C(QString, dismissedCoachTipIdsJson, "dismissed_coach_tip_ids_json", column::defaultsTo("'[]'"))
// An insert may leave out singleton_id, since its default of 1 is the one value the CHECK allows.
// Leaving out both probe history columns gives 0 and NULL, a pair that passes its CHECK, while
// turning the history on needs both values. The defaults are SQL text: "0" is a number, but "'[]'"
// needs its inner quotes to become the string [], an empty JSON array. The recipe snapshot lies in
// the row itself, so a later change to the recipe leaves the running cook's title and steps as
// they were.
PYRELLO_TABLE(ActiveCookSessionsTable, ActiveCookSessionRow, ActiveCookSessionsCompanion,
              PYRELLO_ACTIVE_COOK_SESSIONS_COLUMNS)

// active_cook_timers: the manual timers of the running cook.
#define PYRELLO_ACTIVE_COOK_TIMERS_COLUMNS(C)                              \
    C(QString, timerId, "timer_id", column::plain())                       \
    C(QString, sessionId, "session_id", column::plain())                   \
    C(QString, label, "label", column::length(1, 48))                      \
    C(qint64, durationSeconds, "duration_seconds", column::plain())        \
    C(QDateTime, deadlineUtc, "deadline_utc", column::plain())             \
    C(QDateTime, createdAtUtc, "created_at_utc", column::plain())          \
    C(qint64, stepIndex, "step_index", column::plain())
PYRELLO_TABLE(ActiveCookTimersTable, ActiveCookTimerRow, ActiveCookTimersCompanion, PYRELLO_ACTIVE_COOK_TIMERS_COLUMNS)

// One probe sample per channel and minute; shared by the active cook and the cook log.
#define PYRELLO_PROBE_SAMPLE_COLUMNS(C)                                                 \
    C(QString, channelKeyHash, "channel_key_hash", column::length(64, 64))              \
    C(QString, providerId, "provider_id", column::length(1, 64))                        \
    C(QString, transport, "transport", column::plain())                                 \
    C(QString, kind, "kind", column::plain())                                           \
    C(qint64, temperatureMilliCelsius, "temperature_milli_celsius", column::plain())    \
    C(QDateTime, sampleBucketUtc, "sample_bucket_utc", column::plain())                 \
    C(QDateTime, measuredAtUtc, "measured_at_utc", column::plain())                     \
    C(QDateTime, receivedAtUtc, "received_at_utc", column::plain())

// active_cook_probe_samples: the heat-curve samples kept for the running cook.
#define PYRELLO_ACTIVE_COOK_PROBE_SAMPLES_COLUMNS(C)             \
    C(QString, sessionId, "session_id", column::plain())         \
    PYRELLO_PROBE_SAMPLE_COLUMNS(C)
PYRELLO_TABLE(ActiveCookProbeSamplesTable, ActiveCookProbeSampleRow, ActiveCookProbeSamplesCompanion,
              PYRELLO_ACTIVE_COOK_PROBE_SAMPLES_COLUMNS)
