#pragma once

#include "data/services/sync/grill_event_sync_lifecycle_registration.h"

class Registry;

// Registers FavoriteSyncService and RecipeCollectionSyncService, each built on
// first lookup and disposed with the registry. For now both are the disabled
// twins; the sync engines take their place in builds with accounts.
void registerFavoriteSyncServices(Registry &registry);
