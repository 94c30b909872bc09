#include "app/composition_root.h"

#include "app/foreground_sync_registration.h"
#include "app/pyrello_app.h"
#include "app/start_scope.h"
#include "core/async.h"
#include "core/clock.h"
#include "data/local/pyrello_database.h"
#include "data/stores/cook_log_store_registration.h"
#include "data/stores/cook_store_registration.h"
#include "data/stores/favorite_store_registration.h"
#include "data/repositories/grill_event_repository.h"
#include "data/stores/grill_event_store_registration.h"
#include "data/stores/local_recipe_repository.h"
#include "data/stores/shopping_list_registration.h"
#include "data/repositories/sqlite_app_preferences_repository.h"
#include "data/repositories/timing_plan_repository.h"
#include "data/stores/timing_store_registration.h"
#include "data/services/account_erasure/account_erasure_registration.h"
#include "data/services/account_export/account_export_registration.h"
#include "data/services/account_scope/account_scope_coordinator.h"
#include "data/services/account_scope/account_scope_registration.h"
#include "data/services/auth/auth_configuration.h"
#include "data/services/auth/auth_gateway.h"
#include "data/services/auth/auth_registration.h"
#include "data/services/auth/oidc/keyring_oidc_managers.h"
#include "data/services/cook_log_photos/cook_log_photo_service.h"
#include "data/services/media/recipe_media_registration.h"
#include "data/services/notifications/grill_event_notification_service.h"
#include "data/services/notifications/notification_registration.h"
#include "data/services/notifications/reminder_reconciliation.h"
#include "data/services/notifications/timing_plan_notification_service.h"
#include "data/services/profile/profile_registration.h"
#include "data/services/sync/devices/device_management_registration.h"
#include "data/services/sync/grill_event_sync_lifecycle_registration.h"
#include "data/services/sync/sync_service_registration.h"
#include "data/services/temperature_probes/temperature_probe_registration.h"
#include "domain/models/app_locale.h"
#include "domain/models/app_preferences.h"
#include "domain/models/recipe_media_variant.h"
#include "routing/screen_registration.h"
#include "ui/collection/collection_registration.h"
#include "ui/cook/cook_registration.h"
#include "ui/cook_log/cook_log_registration.h"
#include "ui/core/ui/picture_cache.h"
#include "ui/library/library_registration.h"
#include "ui/planner/planner_registration.h"
#include "ui/recipe_detail/recipe_detail_registration.h"
#include "ui/settings/settings_registration.h"
#include "ui/shopping/shopping_registration.h"
#include "ui/settings/view_models/app_settings_view_model.h"
#include "ui/settings/view_models/auth_view_model.h"

#include <QMutex>
#include <QPointer>
#include <QThread>

#include <algorithm>
#include <utility>

namespace {

// The library's column holds at most this many cards a row.
constexpr qsizetype libraryRowAtMost = 3;

// The library's first row of pictures, decoded ahead as soon as the catalog
// says which they are, while the library's page is still being built. On a
// machine of fewer than four cores that waits for the first frame: beside it,
// the decoders would take a core from it, and the page is built after it.
class FirstRowDecodeAhead
{
public:
    // Any thread.
    void catalogRead(const QList<RecipeSummary> &summaries)
    {
        QStringList paths;
        for (const RecipeSummary &summary : summaries.first(std::min<qsizetype>(libraryRowAtMost, summaries.size()))) {
            paths.append(recipeImageResourcePath(summary.image));
        }
        {
            const QMutexLocker lock(&_mutex);
            if (_held) {
                _paths = std::move(paths);
                return;
            }
        }
        PictureCache::decodeAhead(paths);
    }

    void firstFrameShown()
    {
        QStringList paths;
        {
            const QMutexLocker lock(&_mutex);
            _held = false;
            paths = std::exchange(_paths, {});
        }
        if (!paths.isEmpty()) {
            PictureCache::decodeAhead(paths);
        }
    }

private:
    QMutex _mutex;
    bool _held = QThread::idealThreadCount() < 4;
    QStringList _paths;
};

// The settings show a failed read of the stored preferences that ended after
// the window was built.
QCoro::Task<> showFailureOf(QCoro::Task<AppPreferences> read, QPointer<AppSettingsViewModel> settings)
{
    try {
        co_await std::move(read);
    } catch (...) {
        if (settings) {
            settings->showLoadFailure(currentFailure());
        }
    }
}

// The grill events of the scope this start settles in. Read earlier, a
// signed-in start would see the anonymous scope's events and cancel every
// reminder of the account's own.
FirstGrillEvents settledScopeGrillEvents(QPointer<AuthViewModel> auth, std::shared_ptr<AccountScopeCoordinator> scope,
                                         std::shared_ptr<GrillEventRepository> events, QPointer<StartUpStop> stop)
{
    return [auth, scope, events, stop]() -> QCoro::Task<std::vector<GrillEvent>> {
        co_await startScopeSettled(auth, scope, stop);
        auto first = firstGrillEventsOf(events, stop.data())();
        std::vector<GrillEvent> read = co_await std::move(first);
        requireStartRunning(stop); // no reminders are scheduled while the application shuts down
        co_return read;
    };
}

// Brings the scheduled timing-plan and grill-event reminders in line with the
// stored plans and events, in the stored language or else the system's. Runs
// once the first frame is on screen: it reads the database and may have to
// start the notification agent, neither of which the first frame waits for.
QCoro::Task<> reconcileReminders(AppLocale locale, std::shared_ptr<Clock> clock, std::shared_ptr<TimingPlanRepository> plans,
                                 std::shared_ptr<TimingPlanNotificationService> planReminders,
                                 std::shared_ptr<GrillEventNotificationService> eventReminders,
                                 FirstGrillEvents events)
{
    co_await reconcileStartupReminders(std::move(locale), *clock, *plans, *planReminders, *eventReminders,
                                       std::move(events));
}

// Holds the photo store while it removes what an earlier run left in it.
QCoro::Task<> removeStrayPhotos(std::shared_ptr<CookLogPhotoService> photos)
{
    co_await photos->removeStrays();
}

} // namespace

CompositionRoot::CompositionRoot(std::shared_ptr<Clock> clock)
    : _clock(clock ? std::move(clock) : std::make_shared<SystemClock>())
{
}

CompositionRoot::~CompositionRoot()
{
    _app.reset();
}

QCoro::Task<> CompositionRoot::start(LaunchOptions options, std::unique_ptr<PreferencesReadAhead> readAhead)
{
    // The toolkit is up (QApplication exists) before this runs.
    const AuthConfiguration configuration = AuthConfiguration::fromEnvironment();

    // The catalog is read on a pooled thread from here on, beside the
    // registrations and the window's first frame, so the library finds it
    // read when its page is built; a failure is reported to whoever asks
    // next, which reads again.
    const auto recipes = LocalRecipeRepository::bundled();
    const auto firstRow = std::make_shared<FirstRowDecodeAhead>();
    recipes->whenSummariesRead(
        [firstRow](const QList<RecipeSummary> &summaries) { firstRow->catalogRead(summaries); });
    detach(recipes->fetchCatalog());

    // main() begins the database and the read of the preferences stored in
    // it before the toolkit, so the read overlaps the toolkit's start.
    if (!readAhead) {
        readAhead = std::make_unique<PreferencesReadAhead>();
    }
    const std::shared_ptr<PyrelloDatabase> database = readAhead->database();
    const std::shared_ptr<SqliteAppPreferencesRepository> preferencesStore = readAhead->store();

    // A configured build validates both account URLs first; a failure ends
    // the start before any window (not caught here).
    if (configuration.isConfigured()) {
        configuration.validate();
    }

    // A later start's first open of the database file is this read; a failed
    // read keeps the defaults and the settings show why. On a first start
    // nothing is stored yet: the defaults stand, the database's work (making
    // the file first) waits for the first frame, and a failure to make the
    // file reaches the settings once known.
    AppPreferences preferences;
    std::optional<Failure> preferencesError;
    const bool firstStart = readAhead->startsFresh();
    if (!firstStart) {
        try {
            preferences = co_await readAhead->takeResult();
        } catch (...) {
            preferencesError = currentFailure();
        }
    }
    if (options.language) {
        // "system": the system's language for this run, whatever is saved.
        preferences.localeCode = *options.language == u"system" ? std::nullopt : options.language;
    }
    if (options.theme) {
        preferences.themePreference = appThemePreferenceFromName(*options.theme).value_or(preferences.themePreference);
    }

    // A factory may only look up what was registered before it, and the
    // registry disposes the latest registrations first, so each line below
    // stands after what it builds on.

    // Time and identifiers first: every store and service is given these.
    _registry.value<Clock>(_clock);
    _registry.value<UuidSource>(std::make_shared<RandomUuidSource>());
    // Empty until the feature modules below each add their route's screen.
    _registry.value(std::make_shared<ScreenRoutes>());
    // The built-in content needs nothing and serves every feature.
    _registry.value<LocalRecipeRepository>(recipes);
    _registry.alias<RecipeRepository, LocalRecipeRepository>();
    _registry.alias<ContentPackageRepository, LocalRecipeRepository>();
    // Before every store over it, so it closes after all of them.
    _registry.value<PyrelloDatabase>(database, [](PyrelloDatabase &opened) { return opened.close(); });
    _registry.value<AppPreferencesRepository>(preferencesStore); // read ahead, over the database
    registerTimingStores(_registry); // the grill profile, timing plan and day progress stores, over the database
    // The one notification service; the cook session store cancels through it.
    registerNotifications(_registry, options.notificationPayload, options.notificationAgentCommand);
    registerCookStores(_registry); // over the database, the clock, the identifiers and the notifications
    registerTemperatureProbeHistory(_registry); // over the database and the clock
    registerCookLogStores(_registry); // over the database
    registerCookLog(_registry); // the photo service (the unavailable one when its folder cannot be had) and the cook-log detail screen
    registerShoppingList(_registry); // over the database and the clock; the recipe page adds to it
    registerRecipeMedia(_registry); // over the database and the content package
    registerFavoriteStores(_registry); // over the database, the clock and the identifiers
    registerGrillEventStore(_registry); // over the database, the clock and the identifiers; scoped after favorites
    // The session every account-scoped view model and sync service follows.
    // The OpenID gateway with an account configuration, else the disabled
    // one. Its three credential managers share one transport (Qt's network
    // stack, loaded on the first request), the browser and the clock; each
    // keeps its user in the system keyring under a namespace of its own.
    registerAuth(_registry, configuration, keyringOidcManagers(_registry.get<Clock>()));
    registerAccountScope(_registry); // switches the scoped stores above as the gateway's session changes
    // The export's device part over the database and the photo service, its
    // archive builder and its server part (HTTP with an account configuration, else disabled).
    registerAccountExport(_registry, configuration);
    registerProfile(_registry, configuration); // the store over the database; with accounts the client and its sync engine over the gateway
    registerSyncServices(_registry, configuration); // needs the gateway and the stores
    registerAccountExportFileSaver(_registry); // the save dialog the export coordinator writes its archive through
    registerAccountExportCoordinator(_registry); // the sync preflight and the coordinator over the export's parts, the sync services and the save dialog
    registerAccountErasure(_registry, configuration); // the erasure's server client, checkpoint, coordinator and device clean-up over the gateway, the database, the notifications and the photo service
    registerGrillEventSyncLifecycle(_registry); // built with the first frame: follows the account scope (the day progress after the grill event store) over the grill event sync engine; reconciles the event reminders after a sync took remote changes
    registerDeviceManagement(_registry, configuration); // the device list and revocation over the gateway and the device identities, with a client of its own
    // The language and theme (the last choice reaches the file before the
    // database closes) and sign-in, built with the first frame, which restores a stored session.
    registerSettings(_registry, preferences, preferencesError);
    registerCollection(_registry); // its view models, built with the first frame, need the stores, the gateway and the sync
    registerForegroundSync(_registry); // the sync pass over the collection's view models, the profile's step and the grill event sync lifecycle
    registerLibrary(_registry); // its cards need the collection's card actions
    registerRecipeDetail(_registry); // its app bar needs the collection's card actions
    registerCook(_registry); // the cook screen over the cook stores, the catalog, the notifications and the probe history
    registerShoppingListScreen(_registry); // over the shopping list store
    registerPlanner(_registry); // the timing plan sheet for the recipe page and the planner screen, over the plan, event and grill stores

    _registry.buildFirstDisplay();
    _app = std::make_unique<PyrelloApp>(_registry, preferences, options.route, options.windowSize);
    QObject::connect(_app.get(), &PyrelloApp::firstFrameShown, _app.get(), [firstRow] { firstRow->firstFrameShown(); });
    QObject::connect(_app.get(), &PyrelloApp::firstFrameShown, _app.get(),
                     [this, localeCode = preferences.localeCode] {
                         // A failure leaves the reminders as they were.
                         _reminderReconciliation = SharedTask<>(awaitQuietly(reconcileReminders(
                             localeCode ? AppLocale(*localeCode) : AppLocale::system(), _registry.get<Clock>(),
                             _registry.get<TimingPlanRepository>(), _registry.get<TimingPlanNotificationService>(),
                             _registry.get<GrillEventNotificationService>(),
                             settledScopeGrillEvents(_registry.get<AuthViewModel>().get(),
                                                     _registry.get<AccountScopeCoordinator>(),
                                                     _registry.get<GrillEventRepository>(), _startUpStop.get()))));
                     });
    // What a run killed mid-write left in the photo store goes once the first
    // frame is on screen, off the interface thread; the photos module stays
    // unloaded until a photo is added.
    QObject::connect(_app.get(), &PyrelloApp::firstFrameShown, _app.get(), [this] {
        _strayPhotoRemoval = SharedTask<>(removeStrayPhotos(_registry.get<CookLogPhotoService>()));
    });
    if (firstStart) {
        _heldRead = std::move(readAhead);
        QPointer<AppSettingsViewModel> settings = _registry.get<AppSettingsViewModel>().get();
        QObject::connect(_app.get(), &PyrelloApp::firstFrameShown, _app.get(), [this, settings] {
            if (const auto read = std::exchange(_heldRead, nullptr)) {
                detach(showFailureOf(read->takeResult(), settings));
            }
        });
    }
    _app->show();
    co_return;
}

QCoro::Task<> CompositionRoot::shutDown()
{
    // The start-up's waits end: the one for the sign-in at the stop, the one
    // for the first events once they are read (or with the stop's end).
    if (_startUpStop) {
        _startUpStop->stop();
    }
    // A window closed before its first frame: the database's held work
    // resumes, so what waits on it (the disposals too) can end.
    if (const auto read = std::exchange(_heldRead, nullptr)) {
        try {
            auto made = read->takeResult();
            co_await std::move(made);
        } catch (...) {
            // The file could not be made; nothing is left to show it.
        }
    }
    if (_app) {
        co_await _app->close();
        _app.reset();
    }
    // The reminders' reconciliation ends before what it uses is disposed:
    // cut short at the stop, it frees what it holds instead of staying
    // suspended past the end.
    co_await awaitQuietly(std::exchange(_reminderReconciliation, {}));
    co_await awaitQuietly(std::exchange(_strayPhotoRemoval, {}));
    _startUpStop.reset();
    co_await _registry.dispose();
}
