#pragma once

class Registry;

// Registers GrillEventSyncLifecycle: the GrillEventSyncLifecycleController,
// built while the registry is first shown, over the account scope coordinator, the progress store
// and the registered GrillEventSyncService (the disabled one when none is
// registered, so it never syncs), initialized at once without waiting and
// disposed with the registry. After a sync that took changes from the server
// it reconciles the event reminders of the active scope. Stands after the
// account scope, the sync services, the stores and the notifications.
void registerGrillEventSyncLifecycle(Registry &registry);

