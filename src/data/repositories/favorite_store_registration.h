#pragma once

class Registry;

// Registers the favorites and collections stores over the registered
// PyrelloDatabase, each built on first lookup in the scope "anonymous": one
// SqliteFavoriteRepository (also as FavoriteRepository and
// DeviceIdentityRepository) and one SqliteRecipeCollectionRepository as
// RecipeCollectionRepository. They take the registered Clock and UuidSource
// when there are any, else the system clock and random version-4 UUIDs.
void registerFavoriteStores(Registry &registry);
