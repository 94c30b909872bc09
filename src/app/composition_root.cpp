#include "app/composition_root.h"

#include "app/pyrello_app.h"
#include "core/async.h"
#include "data/local/pyrello_database.h"
#include "data/repositories/favorite_store_registration.h"
#include "data/services/account_scope/account_scope_registration.h"
#include "data/repositories/local_recipe_repository.h"
#include "data/repositories/sqlite_app_preferences_repository.h"
#include "data/repositories/timing_store_registration.h"
#include "data/services/media/recipe_media_registration.h"
#include "data/services/temperature_probes/temperature_probe_registration.h"
#include "data/services/auth/auth_configuration.h"
#include "data/services/auth/auth_gateway.h"
#include "data/services/sync/sync_service_registration.h"
#include "domain/models/app_preferences.h"
#include "ui/collection/collection_card_actions.h"
#include "ui/collection/view_models/collection_view_model_registration.h"
#include "ui/settings/view_models/app_settings_view_model.h"

#include <QPointer>

namespace {

// The settings show a failed read of the stored preferences that ended after
// the window was built.
QCoro::Task<> showFailureOf(QCoro::Task<AppPreferences> read, QPointer<AppSettingsViewModel> settings)
{
    try {
        co_await std::move(read);
    } catch (...) {
        if (settings) {
            settings->showLoadFailure(std::current_exception());
        }
    }
}

} // namespace

CompositionRoot::CompositionRoot() = default;

CompositionRoot::~CompositionRoot()
{
    _app.reset();
}

QCoro::Task<> CompositionRoot::start(LaunchOptions options, std::unique_ptr<PreferencesReadAhead> readAhead)
{
    // 1. The toolkit is up (QApplication exists) before this runs.

    // 2. The build-time account configuration.
    const AuthConfiguration configuration = AuthConfiguration::fromEnvironment();

    // 3. (A mobile toolkit hands navigation back to the app here when an
    //    account is configured; a desktop has nothing to do.)

    // 4. The recipe repository over the built-in content. Its reading starts
    //    once the window's first frame is on screen (below), on a pooled
    //    thread, so Discover finds it under way; a failure is reported to
    //    whoever asks next, which reads again.
    const auto recipes = LocalRecipeRepository::bundled();

    // 5. The database object on its default file (opens on first use), and
    //    the read of the preferences stored in it (main() begins both before
    //    the toolkit, so the read overlaps the toolkit's start).
    if (!readAhead) {
        readAhead = std::make_unique<PreferencesReadAhead>();
    }
    const std::shared_ptr<PyrelloDatabase> database = readAhead->database();

    // 6. The authentication gateway. A configured build validates both URLs
    //    first; a failure ends start-up before any window (not caught here).
    if (configuration.isConfigured()) {
        configuration.validate();
        //    OidcAuthGateway::fromConfiguration(configuration)
    }
    //    otherwise the constant DisabledAuthGateway (for now in both cases).
    std::shared_ptr<AuthGateway> gateway = std::make_shared<DisabledAuthGateway>();

    // 7. The stores and the one notification service, in this order: app
    //    preferences, user profile, grill profile, cook timer, notification
    //    service, cook session (store, then its notification-aware wrapper),
    //    cook log, probe history, cook-log photo, shopping list, cook
    //    preflight, timing plan, grill event, grill event progress.
    const std::shared_ptr<SqliteAppPreferencesRepository> preferencesStore = readAhead->store();

    // 8. The managed cook-log photo service (the unavailable one on failure).
    //    co_await ManagedCookLogPhotoService::create()

    // 9. Recover a photo left pending by an interrupted capture (failures
    //    ignored).

    // 10. The recipe media controller.

    // 11–12. The app preferences: the defaults, then the stored ones; a load
    //    failure keeps the defaults and the error goes to the settings screen.
    //    On a later start the database file's first open is this read.
    //    On a first start nothing is stored yet: the defaults stand, the
    //    database's work (making the file first) waits for the first frame,
    //    and a failure to make the file reaches the settings screen once known.
    AppPreferences preferences;
    std::exception_ptr preferencesError;
    const bool firstStart = readAhead->startsFresh();
    if (!firstStart) {
        try {
            auto load = readAhead->takeResult();
            preferences = co_await std::move(load);
        } catch (...) {
            preferencesError = std::current_exception();
        }
    }

    // 13. Reconcile the timing-plan and grill-event reminders with the stored
    //    data, in the stored language or else the platform's (failures ignored).

    // 14. The registry, then the interface: the foreground sync host around
    //    the application root, opening at the initial location.
    //    registerStartUpObjects(_registry, …) — values and factories in the
    //    order of their numbers.
    _registry.value<LocalRecipeRepository>(recipes);
    _registry.alias<RecipeRepository, LocalRecipeRepository>();
    _registry.alias<ContentPackageRepository, LocalRecipeRepository>();
    _registry.lazy<PyrelloDatabase>(
        BuildWhen::FirstLookup, [database](Registry &) { return database; },
        [](PyrelloDatabase &opened) { return opened.close(); });
    _registry.value<AppPreferencesRepository>(preferencesStore);
    registerTimingStores(_registry);
    registerTemperatureProbeHistory(_registry);
    registerRecipeMedia(_registry);
    registerFavoriteStores(_registry);
    _registry.lazy<AuthGateway>(
        BuildWhen::FirstLookup, [gateway](Registry &) { return gateway; },
        [](AuthGateway &built) { return built.dispose(); });
    registerAccountScope(_registry); // after the gateway and the scoped stores it switches
    registerFavoriteSyncServices(_registry);
    registerCollectionViewModels(_registry);
    registerCollectionCardActions(_registry);
    if (options.language) {
        preferences.localeCode = options.language;
    }
    if (options.theme) {
        preferences.themePreference = appThemePreferenceFromName(*options.theme).value_or(preferences.themePreference);
    }
    // The settings outlive every window: the last choice reaches the file
    // before the database closes.
    _registry.lazy<AppSettingsViewModel>(
        BuildWhen::FirstLookup,
        [preferencesStore, preferences, preferencesError](Registry &) {
            return std::make_shared<AppSettingsViewModel>(preferencesStore, preferences, preferencesError);
        },
        [](AppSettingsViewModel &settings) -> QCoro::Task<> {
            settings.dispose();
            auto saved = settings.idle();
            co_await std::move(saved);
        });
    _registry.buildFirstDisplay();
    _app = std::make_unique<PyrelloApp>(_registry, preferences, options.route, options.windowSize);
    QObject::connect(_app.get(), &PyrelloApp::firstFrameShown, _app.get(),
                     [recipes] { detach(recipes->fetchCatalog()); });
    if (firstStart) {
        QPointer<AppSettingsViewModel> settings = _registry.get<AppSettingsViewModel>().get();
        QObject::connect(_app.get(), &PyrelloApp::firstFrameShown, _app.get(),
                         [read = std::shared_ptr<PreferencesReadAhead>(std::move(readAhead)), settings] {
                             detach(showFailureOf(read->takeResult(), settings));
                         });
    }
    _app->show();
    co_return;
}

QCoro::Task<> CompositionRoot::shutDown()
{
    if (_app) {
        auto closed = _app->close();
        co_await std::move(closed);
        _app.reset();
    }
    co_await _registry.dispose();
}
