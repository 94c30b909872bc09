/*
 * Fetches the locally stored media manifest with a single asynchronous query and hands it on as an
 * etag and JSON text.
 */
#include "data/repositories/sqlite_recipe_media_manifest_repository.h"

#include "data/local/media_manifest_table.h"
#include "data/local/pyrello_database.h"

SqliteRecipeMediaManifestRepository::SqliteRecipeMediaManifestRepository(std::shared_ptr<PyrelloDatabase> database)
    : _database(std::move(database))
{
}

QCoro::Task<std::optional<CachedRecipeMediaManifest>> SqliteRecipeMediaManifestRepository::load()
{
    // Kept in its own statement: g++ 12 mishandles temporaries inside co_await.
    auto read = _database->selectFirst<RecipeMediaManifestsTable>("WHERE singleton_id = 1");
    const std::optional<StoredRecipeMediaManifest> row = co_await std::move(read);
    // No stored row is a normal outcome, reported as nullopt rather than an error.
    if (!row) {
        co_return std::nullopt;
    }
    // The JSON is not parsed or checked here, so callers must handle malformed text.
    co_return CachedRecipeMediaManifest{row->etag, row->manifestJson};
}
