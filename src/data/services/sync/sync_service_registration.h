#pragma once

class Registry;

// Registers FavoriteSyncService and RecipeCollectionSyncService, each built on
// first lookup and disposed with the registry. For now both are the disabled
// twins; the sync engines take their place in builds with accounts.
void registerFavoriteSyncServices(Registry &registry);

// Registers GrillEventSyncLifecycle, for now the lifecycle that cannot sync,
// only in a build with an account configuration: without one there is no
// lifecycle, and nothing that depends on it (the planner's conflict review)
// appears.
void registerGrillEventSyncLifecycle(Registry &registry, bool accountConfigured);
