#pragma once

class Registry;

// Registers the favorites and collections stores over the registered
// PyrelloDatabase, each built on first lookup in the scope "anonymous": one
// SqliteFavoriteRepository (also as FavoriteRepository and
// DeviceIdentityRepository) and one SqliteRecipeCollectionRepository as
// RecipeCollectionRepository, both on the registered Clock and UuidSource.
void registerFavoriteStores(Registry &registry);
