#pragma once

class Registry;

// Registers FavoriteSyncService and RecipeCollectionSyncService, each built on
// first lookup and disposed with the registry. For now both are the disabled
// twins; the sync engines take their place in builds with accounts.
void registerFavoriteSyncServices(Registry &registry);
