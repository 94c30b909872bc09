#pragma once

class Registry;

// The cook feature: adds the screen of "/cook" over CookSessionRepository,
// RecipeRepository, CookTimerRepository, CookTimerNotificationService,
// TemperatureProbeAlertNotificationService, TemperatureProbeProvider and
// Clock, with TemperatureProbeHistoryRepository when one is registered (the
// disabled store otherwise). The screen takes the interface language in
// force when it is first shown.
void registerCook(Registry &registry);
