#pragma once

#include "data/repositories/recipe_media_manifest_repository.h"

#include <memory>

class PyrelloDatabase;

// Reads the one row of recipe_media_manifests. Nothing in the application
// writes it; the local erasure empties it.
class SqliteRecipeMediaManifestRepository final : public RecipeMediaManifestRepository
{
public:
    explicit SqliteRecipeMediaManifestRepository(std::shared_ptr<PyrelloDatabase> database);

    QCoro::Task<std::optional<CachedRecipeMediaManifest>> load() override;

private:
    std::shared_ptr<PyrelloDatabase> _database;
};
