#pragma once

class Registry;

// Registers the ForegroundSyncHost, built when the registry is first shown:
// it follows the application's state and runs the foreground sync pass over
// each area's syncNow() (the favorites and collections view models, the
// profile's sync step and the grill event sync lifecycle), looked up once
// when the host is built. Stands after their registrations.
void registerForegroundSync(Registry &registry);
