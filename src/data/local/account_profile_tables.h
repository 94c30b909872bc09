/*
 * Lays out two tables keyed by account scope: one for the confirmed profile, one for the edit that
 * still waits to be sent. Both carry the same display name, locale and measurement system under
 * the same bounds, so an edit fits the cached row once it is confirmed. The waiting edit adds an
 * operation id, the version it expects and its retry state.
 */
#pragma once

#include "data/local/table_schema.h"

// cached_account_profiles: the last profile the server confirmed, per account scope.
#define PYRELLO_CACHED_ACCOUNT_PROFILES_COLUMNS(C)                                      \
    C(QString, accountScope, "account_scope", column::plain())                          \
    C(std::optional<QString>, displayName, "display_name", column::codePointLength(1, 100))\
    C(QString, locale, "locale", column::length(2, 35))                                 \
    C(QString, measurementSystem, "measurement_system", column::plain())                \
    C(qint64, serverVersion, "server_version", column::plain())                         \
    C(QDateTime, updatedAtUtc, "updated_at_utc", column::plain())
// display_name may be NULL, but a stored name has 1 to 100 code points, so a cleared name has to
// be NULL and not an empty text. The measurement system and version are plain here; their limits
// are the CHECKs in account_profile_tables.cpp.
PYRELLO_TABLE(CachedAccountProfilesTable, CachedAccountProfile, CachedAccountProfilesCompanion,
              PYRELLO_CACHED_ACCOUNT_PROFILES_COLUMNS)

// pending_account_profile_updates: at most one unsent profile edit per account scope.
#define PYRELLO_PENDING_ACCOUNT_PROFILE_UPDATES_COLUMNS(C)                              \
    C(QString, accountScope, "account_scope", column::plain())                          \
    C(QString, operationId, "operation_id", column::unique())                           \
    C(std::optional<QString>, displayName, "display_name", column::codePointLength(1, 100))\
    C(QString, locale, "locale", column::length(2, 35))                                 \
    C(QString, measurementSystem, "measurement_system", column::plain())                \
    C(qint64, expectedVersion, "expected_version", column::plain())                     \
    C(QDateTime, queuedAtUtc, "queued_at_utc", column::plain())                         \
    C(qint64, attemptCount, "attempt_count", column::defaultsTo("0"))                   \
    C(bool, requiresResolution, "requires_resolution", column::defaultsTo("0"))
PYRELLO_TABLE(PendingAccountProfileUpdatesTable, PendingAccountProfileUpdate, PendingAccountProfileUpdatesCompanion,
              PYRELLO_PENDING_ACCOUNT_PROFILE_UPDATES_COLUMNS)
