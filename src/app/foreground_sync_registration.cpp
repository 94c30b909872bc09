/*
 * Registers the host that runs the foreground sync pass, built with the first display, and binds
 * the pass's steps to the favorites, collections, profile and grill event objects found in the
 * registry.
 */
#include "app/foreground_sync_registration.h"

#include "core/registry.h"
#include "data/services/profile/profile_sync_step.h"
#include "data/services/sync/foreground_sync_host.h"
#include "data/services/sync/foreground_sync_pass.h"
#include "data/services/sync/grill_event_sync_lifecycle.h"
#include "ui/collection/view_models/favorites_view_model.h"
#include "ui/collection/view_models/recipe_collections_view_model.h"

namespace {

// Takes the pointer by value so that the coroutine's own frame keeps the lifecycle alive until the
// awaited sync ends, even if the step that started it is gone.
QCoro::Task<> syncGrillEventsNow(std::shared_ptr<GrillEventSyncLifecycle> grillEvents)
{
    co_await grillEvents->syncNow();
}

// Each area's sync entry, resolved once: the favorites and collections view
// models and the grill event sync lifecycle are built with the first frame,
// before the host; the profile's step at this lookup.
ForegroundSyncSteps foregroundSteps(Registry &registry)
{
    const auto favorites = registry.get<FavoritesViewModel>();
    const auto collections = registry.get<RecipeCollectionsViewModel>();
    const auto profile = registry.get<ProfileSyncStep>();
    const auto grillEvents = registry.find<GrillEventSyncLifecycle>();
    ForegroundSyncSteps steps;
    steps.syncFavorites = [favorites] { return favorites->syncNow(); };
    steps.canSync = [favorites] { return favorites->canSync(); };
    steps.syncCollections = [collections] { return collections->syncNow(); };
    steps.syncProfile = [profile] { return profile->syncNow(); };
    // Without a registered lifecycle the grill event step stays as default-constructed, whereas
    // the other areas are looked up unconditionally.
    if (grillEvents) {
        steps.syncGrillEvents = [grillEvents] { return syncGrillEventsNow(grillEvents); };
    }
    return steps;
}

} // namespace

void registerForegroundSync(Registry &registry)
{
    registry.lazy<ForegroundSyncHost>(BuildWhen::FirstDisplay, [](Registry &registry) {
        auto *lifecycle = new GuiAppLifecycle;
        // The init-capture resolves the steps once, while the host is being built; every later
        // pass reuses the same objects.
        auto host = std::make_shared<ForegroundSyncHost>(
            [steps = foregroundSteps(registry)] { return runForegroundSyncPass(steps); },
            ForegroundSyncHost::defaultInterval, lifecycle, makeSystemPeriodicTimer());
        // The host's constructor needs the lifecycle first, so parenting follows; from here the
        // host deletes it.
        lifecycle->setParent(host.get());
        return host;
    });
}
