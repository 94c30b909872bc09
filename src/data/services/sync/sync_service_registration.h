#pragma once

class AuthConfiguration;
class Registry;

// Registers FavoriteSyncService, RecipeCollectionSyncService and
// GrillEventSyncService, each built on first lookup and disposed with the
// registry (which closes its client). With a complete account configuration
// they are the sync engines over the stores, the gateway and the network
// module against the configuration's API; otherwise the disabled services.
void registerSyncServices(Registry &registry, const AuthConfiguration &configuration);
