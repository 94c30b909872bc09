/*
 * Lets one lookup of the controller bring in the manifest repository and, through it, the
 * database, while the content package is read only when the controller asks for its digest.
 */
#include "data/services/media/recipe_media_registration.h"

#include "core/registry.h"
#include "data/local/pyrello_database.h"
#include "data/repositories/content_package_repository.h"
#include "data/repositories/sqlite_recipe_media_manifest_repository.h"
#include "data/services/media/recipe_media_controller.h"

void registerRecipeMedia(Registry &registry)
{
    registry.lazy<RecipeMediaManifestRepository>(BuildWhen::FirstLookup, [](Registry &r) {
        return std::make_shared<SqliteRecipeMediaManifestRepository>(r.get<PyrelloDatabase>());
    });
    registry.lazy<RecipeMediaController>(
        BuildWhen::FirstLookup,
        [](Registry &r) {
            // The loader captures this repository instead of the registry, so a digest asked for
            // later needs no further lookup.
            auto content = r.get<ContentPackageRepository>();
            return std::make_shared<RecipeMediaController>(
                r.get<RecipeMediaManifestRepository>(), [content]() -> QCoro::Task<QString> {
                    const ContentPackageInfo info = co_await content->fetchContentPackageInfo();
                    co_return info.digest.value;
                });
        },
        [](RecipeMediaController &controller) -> QCoro::Task<> {
            controller.dispose();
            co_return;
        });
}
