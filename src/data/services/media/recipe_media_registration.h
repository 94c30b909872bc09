#pragma once

class Registry;

// Registers the recipe media at start-up over the registered
// PyrelloDatabase and ContentPackageRepository: SqliteRecipeMediaManifestRepository
// as RecipeMediaManifestRepository, and the one RecipeMediaController, whose
// catalog digest is the content package's digest value. Both are built on
// first lookup. The application root disposes the controller first as it
// closes; the registry disposes it too (again, which changes nothing, or
// first when no root showed the pictures). Whoever shows the pictures calls
// its initialize() once, without waiting for it.
void registerRecipeMedia(Registry &registry);
