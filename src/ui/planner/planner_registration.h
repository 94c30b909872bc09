#pragma once

class Registry;

// The planner feature: publishes the timing plan sheet as
// TimingPlanSheetPresenter (over TimingPlanRepository, the
// TimingPlanNotificationService and the Clock) for the recipe detail, and adds
// the "/planner" screen with its "New grill event" action over those, the
// GrillEventRepository and, when registered, the GrillProfileRepository.
void registerPlanner(Registry &registry);
