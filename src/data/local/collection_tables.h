/*
 * Holds recipe collections, the recipes filed in them and the queue of local changes to both,
 * divided by account scope. Collections and items can stay as rows with deleted_at_utc set, so a
 * read of live rows has to filter on it, and adding a deleted key again meets the old row instead
 * of a free place. The queue takes its order from local_sequence, and the unique operation_id
 * refuses the same operation twice. Its value columns are nullable so that one row shape can serve
 * operations that carry different fields.
 */
#pragma once

#include "data/local/table_schema.h"

// recipe_collections: the user's collections per account scope (tombstoned on delete).
#define PYRELLO_RECIPE_COLLECTIONS_COLUMNS(C)                                       \
    C(QString, accountScope, "account_scope", column::plain())                      \
    C(QString, collectionId, "collection_id", column::plain())                      \
    C(QString, name, "name", column::length(1, 48))                                 \
    C(QString, iconKey, "icon_key", column::length(1, 32))                          \
    C(bool, isDefault, "is_default", column::defaultsTo("0"))                       \
    C(QDateTime, createdAtUtc, "created_at_utc", column::plain())                   \
    C(QDateTime, updatedAtUtc, "updated_at_utc", column::plain())                   \
    C(std::optional<qint64>, serverVersion, "server_version", column::plain())      \
    C(std::optional<QDateTime>, deletedAtUtc, "deleted_at_utc", column::plain())
// The length bounds on name and icon_key belong to this table; the queue's columns of the same
// names are plain. server_version may be NULL, and in SQL a test such as server_version < 5 is
// then neither true nor false, so a row without a version drops out of a WHERE unless IS NULL is
// tested as well.
PYRELLO_TABLE(RecipeCollectionsTable, StoredRecipeCollection, RecipeCollectionsCompanion,
              PYRELLO_RECIPE_COLLECTIONS_COLUMNS)

// recipe_collection_items: one row per recipe filed in a collection (no reference to
// recipe_collections by design).
#define PYRELLO_RECIPE_COLLECTION_ITEMS_COLUMNS(C)                                  \
    C(QString, accountScope, "account_scope", column::plain())                      \
    C(QString, collectionId, "collection_id", column::plain())                      \
    C(QString, recipeId, "recipe_id", column::plain())                              \
    C(QDateTime, addedAtUtc, "added_at_utc", column::plain())                       \
    C(QDateTime, updatedAtUtc, "updated_at_utc", column::plain())                   \
    C(std::optional<qint64>, serverVersion, "server_version", column::plain())      \
    C(std::optional<QDateTime>, deletedAtUtc, "deleted_at_utc", column::plain())
PYRELLO_TABLE(RecipeCollectionItemsTable, StoredRecipeCollectionItem, RecipeCollectionItemsCompanion,
              PYRELLO_RECIPE_COLLECTION_ITEMS_COLUMNS)

// pending_recipe_collection_operations: the queue of local collection changes.
#define PYRELLO_PENDING_RECIPE_COLLECTION_OPERATIONS_COLUMNS(C)                \
    C(qint64, localSequence, "local_sequence", column::autoIncrementKey())     \
    C(QString, accountScope, "account_scope", column::plain())                 \
    C(QString, operationId, "operation_id", column::unique())                  \
    C(QString, kind, "kind", column::plain())                                  \
    C(QString, collectionId, "collection_id", column::plain())                 \
    C(std::optional<QString>, recipeId, "recipe_id", column::plain())          \
    C(std::optional<QString>, name, "name", column::plain())                   \
    C(std::optional<QString>, iconKey, "icon_key", column::plain())            \
    C(std::optional<bool>, isDefault, "is_default", column::plain())           \
    C(std::optional<bool>, isMember, "is_member", column::plain())             \
    C(QDateTime, occurredAtUtc, "occurred_at_utc", column::plain())            \
    C(qint64, attemptCount, "attempt_count", column::defaultsTo("0"))
PYRELLO_TABLE(PendingRecipeCollectionOperationsTable, PendingRecipeCollectionOperationRow,
              PendingRecipeCollectionOperationsCompanion, PYRELLO_PENDING_RECIPE_COLLECTION_OPERATIONS_COLUMNS)
