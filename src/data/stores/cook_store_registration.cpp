/*
 * Registers the timer, session and preflight stores under their interfaces, each built by a lambda
 * that fetches its dependencies on first lookup. The session store depends on the timer store,
 * which it finds through the registry.
 */
#include "data/stores/cook_store_registration.h"

#include "core/clock.h"
#include "core/registry.h"
#include "data/local/pyrello_database.h"
#include "data/repositories/sqlite_cook_preflight_repository.h"
#include "data/repositories/sqlite_cook_session_repository.h"
#include "data/repositories/sqlite_cook_timer_repository.h"
#include "data/services/notifications/cook_timer_notification_service.h"
#include "data/stores/notification_aware_cook_session_repository.h"

void registerCookStores(Registry &registry)
{
    registry.lazy<CookTimerRepository>(BuildWhen::FirstLookup, [](Registry &r) {
        return std::make_shared<SqliteCookTimerRepository>(r.get<PyrelloDatabase>(), r.get<Clock>(), r.get<UuidSource>());
    });
    registry.lazy<CookSessionRepository>(BuildWhen::FirstLookup, [](Registry &r) {
        // The plain session store is not registered itself, so a lookup cannot reach it and bypass
        // the wrapper.
        auto inner = std::make_shared<SqliteCookSessionRepository>(r.get<PyrelloDatabase>(), r.get<Clock>(),
                                                                   r.get<UuidSource>());
        // Looking up the session store also builds the timer store if nothing has asked for it
        // yet.
        return std::make_shared<NotificationAwareCookSessionRepository>(
            std::move(inner), r.get<CookTimerRepository>(), r.get<CookTimerNotificationService>());
    });
    registry.lazy<CookPreflightRepository>(BuildWhen::FirstLookup, [](Registry &r) {
        return std::make_shared<SqliteCookPreflightRepository>(r.get<PyrelloDatabase>(), r.get<Clock>());
    });
}
