/*
 * Lists the columns of recipe_media_manifests once for its table, row and companion types;
 * singleton_id defaults to 1, the value the table's CHECK demands, so a write that omits it still
 * passes.
 */
#pragma once

#include "data/local/table_schema.h"

// recipe_media_manifests: the one cached remote media manifest (normally empty).
#define PYRELLO_RECIPE_MEDIA_MANIFESTS_COLUMNS(C)                        \
    C(qint64, singletonId, "singleton_id", column::defaultsTo("1"))      \
    C(QString, etag, "etag", column::plain())                            \
    C(QString, manifestJson, "manifest_json", column::plain())           \
    C(QDateTime, updatedAtUtc, "updated_at_utc", column::plain())
PYRELLO_TABLE(RecipeMediaManifestsTable, StoredRecipeMediaManifest, RecipeMediaManifestsCompanion,
              PYRELLO_RECIPE_MEDIA_MANIFESTS_COLUMNS)
