#pragma once

#include <memory>

class AuthGateway;
class GrillEventSyncLifecycle;
class Registry;

// The planner feature: publishes the timing plan sheet as
// TimingPlanSheetPresenter (over TimingPlanRepository, the
// TimingPlanNotificationService and the Clock) for the recipe detail, and adds
// the "/planner" screen with its "New grill event" action over those, the
// GrillEventRepository and, when registered, the GrillProfileRepository; and
// the event-day timeline at "/planner/events/:eventId" over the event, plan
// and step-check stores, the event reminders, the catalog, the shopping list
// and the Clock.
void registerPlanner(Registry &registry);

// The grill event sync lifecycle the planner's conflict review works with:
// none in a build without an account configuration, so the review never shows.
std::shared_ptr<GrillEventSyncLifecycle> plannerSyncLifecycle(const std::shared_ptr<AuthGateway> &auth,
                                                              std::shared_ptr<GrillEventSyncLifecycle> lifecycle);
// The same over what `scope` holds.
std::shared_ptr<GrillEventSyncLifecycle> plannerSyncLifecycle(Registry &scope);
