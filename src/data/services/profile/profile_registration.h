#pragma once

class AuthConfiguration;
class Registry;

// Registers UserProfileRepository (the store, always), ProfileApi and
// ProfileSyncService, each built on first lookup. With a complete account
// configuration the client is HttpProfileApi over the network module against
// the configuration's API and the service is the sync coordinator over the
// store and that client; otherwise the disabled twins. The client is closed
// and the service disposed with the registry. ProfileSyncStep, the profile's
// step of the sync passes, goes over all three and the gateway.
void registerProfile(Registry &registry, const AuthConfiguration &configuration);
