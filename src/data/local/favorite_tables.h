/*
 * Describes each table once as a macro list of columns, which PYRELLO_TABLE receives together with
 * the names of the table type, its row type and its companion type. An entry ties a C++ type and
 * field name to an SQL column name and a column rule. Keys that span columns are not in the lists
 * but in the .cpp, as strings that have to match the SQL names here. Defaults are SQL text, so a
 * string default carries its own quotes: "'system'" is a text value, while a bare system would be
 * read as an identifier.
 */
#pragma once

#include "data/local/table_schema.h"

// favorite_states: the favorite state of each recipe per account scope.
#define PYRELLO_FAVORITE_STATES_COLUMNS(C)                                   \
    C(QString, accountScope, "account_scope", column::plain())               \
    C(QString, recipeId, "recipe_id", column::plain())                       \
    C(bool, isFavorite, "is_favorite", column::plain())                      \
    C(std::optional<qint64>, serverVersion, "server_version", column::plain()) \
    C(QDateTime, updatedAtUtc, "updated_at_utc", column::plain())
// The .cpp keys this table by (account_scope, recipe_id), so the same recipe can have one row in
// each scope, and a second insert for the same pair conflicts. Being a favorite is a column, not
// the mere presence of a row, so a row can hold false and keep its server_version.
PYRELLO_TABLE(FavoriteStatesTable, StoredFavorite, FavoriteStatesCompanion, PYRELLO_FAVORITE_STATES_COLUMNS)

// pending_favorite_operations: local favorite changes the server has not acknowledged.
#define PYRELLO_PENDING_FAVORITE_OPERATIONS_COLUMNS(C)                              \
    C(qint64, localSequence, "local_sequence", column::autoIncrementKey())          \
    C(QString, accountScope, "account_scope", column::plain())                      \
    C(QString, operationId, "operation_id", column::unique())                       \
    C(QString, recipeId, "recipe_id", column::plain())                              \
    C(bool, isFavorite, "is_favorite", column::plain())                             \
    C(QDateTime, occurredAtUtc, "occurred_at_utc", column::plain())                 \
    C(qint64, attemptCount, "attempt_count", column::defaultsTo("0"))
PYRELLO_TABLE(PendingFavoriteOperationsTable, PendingFavoriteOperationRow, PendingFavoriteOperationsCompanion,
              PYRELLO_PENDING_FAVORITE_OPERATIONS_COLUMNS)

// app_metadata: named text values per account scope ("device_id", sync cursors …).
#define PYRELLO_APP_METADATA_COLUMNS(C)                        \
    C(QString, accountScope, "account_scope", column::plain()) \
    C(QString, key, "key", column::plain())                    \
    C(QString, value, "value", column::plain())
PYRELLO_TABLE(AppMetadataTable, AppMetadataEntry, AppMetadataCompanion, PYRELLO_APP_METADATA_COLUMNS)

// app_preferences: the one row of interface language and theme.
#define PYRELLO_APP_PREFERENCES_COLUMNS(C)                                  \
    C(qint64, singletonId, "singleton_id", column::defaultsTo("1"))         \
    C(std::optional<QString>, localeCode, "locale_code", column::plain())   \
    C(QString, themeMode, "theme_mode", column::defaultsTo("'system'"))
PYRELLO_TABLE(AppPreferencesEntriesTable, StoredAppPreferences, AppPreferencesEntriesCompanion,
              PYRELLO_APP_PREFERENCES_COLUMNS)
