#pragma once

class Registry;

// Registers the grill event store over the registered PyrelloDatabase, built
// on first lookup in the scope "anonymous": one SqliteGrillEventRepository as
// GrillEventRepository, AccountScopedGrillEventRepository and
// GrillEventSyncRepository. It takes the registered Clock and UuidSource when
// there are any, else the system clock and random version-4 UUIDs.
void registerGrillEventStore(Registry &registry);
