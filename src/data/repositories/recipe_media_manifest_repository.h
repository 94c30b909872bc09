#pragma once

#include "domain/models/recipe_media_manifest.h"

#include <QCoro/QCoroTask>

#include <optional>

// The cached remote media manifest (at most one).
class RecipeMediaManifestRepository
{
public:
    virtual ~RecipeMediaManifestRepository() = default;

    // The cached manifest, or none when nothing is cached.
    virtual QCoro::Task<std::optional<CachedRecipeMediaManifest>> load() = 0;
};
