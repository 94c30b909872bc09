#pragma once

class Registry;

// Registers the ForegroundSyncHost, built when the registry is first shown:
// it follows the application's state and runs the foreground sync pass over
// the favorites and collections view models and the grill event sync
// lifecycle found in the registry. Stands after their registrations.
void registerForegroundSync(Registry &registry);
