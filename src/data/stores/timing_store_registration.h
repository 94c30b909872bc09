#pragma once

class Registry;

// Registers the timing-plan, grill-profile and step-check stores over the
// registered PyrelloDatabase: SqliteTimingPlanRepository as
// TimingPlanRepository, SqliteGrillProfileRepository as
// GrillProfileRepository, and one SqliteGrillEventProgressRepository (scope
// "anonymous") as GrillEventProgressRepository and
// AccountScopedGrillEventProgressRepository. Each is built on first lookup.
void registerTimingStores(Registry &registry);
