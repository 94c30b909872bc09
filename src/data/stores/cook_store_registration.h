#pragma once

class Registry;

// Registers the cook stores over the registered PyrelloDatabase, Clock and
// UuidSource, each built on first lookup: SqliteCookTimerRepository as
// CookTimerRepository; the session store as CookSessionRepository, only ever
// published wrapped in NotificationAwareCookSessionRepository (over the timer
// store and the registered CookTimerNotificationService, which must be
// registered before); SqliteCookPreflightRepository as CookPreflightRepository.
void registerCookStores(Registry &registry);
