/*
 * Starts a whole CompositionRoot under chosen account variables and checks what its registry
 * holds, or that the start is refused. AccountEnvironment puts the variables in place before the
 * root exists and restores them after the root is gone, because locals are destroyed in reverse
 * order. The registry is filled by start(), so roles are looked up after it has run, and
 * shutDown() closes a test even where the start failed. objectOf and holdsTwin answer the two
 * questions asked of a role: which object is behind it, and which class that object has.
 */
#include "app/composition_root.h"
#include "app/pyrello_app.h"
#include "core/errors.h"
#include "core/registry.h"
#include "data/repositories/content_package_repository.h"
#include "data/repositories/device_identity_repository.h"
#include "data/repositories/favorite_repository.h"
#include "data/repositories/grill_event_progress_repository.h"
#include "data/repositories/grill_event_repository.h"
#include "data/repositories/recipe_repository.h"
#include "data/repositories/sqlite_grill_event_progress_repository.h"
#include "data/services/account_erasure/account_erasure_server_api.h"
#include "data/services/account_export/account_export_server_api.h"
#include "data/services/account_scope/account_scope_coordinator.h"
#include "data/services/auth/auth_gateway.h"
#include "data/services/notifications/cook_timer_notification_service.h"
#include "data/services/notifications/grill_event_notification_service.h"
#include "data/services/notifications/notification_launch_intent_service.h"
#include "data/services/notifications/temperature_probe_alert_notification_service.h"
#include "data/services/notifications/timing_plan_notification_service.h"
#include "data/services/profile/profile_api.h"
#include "data/services/profile/profile_sync_service.h"
#include "data/services/sync/devices/device_management_service.h"
#include "data/services/sync/favorite_sync_service.h"
#include "data/services/sync/grill_event_sync_service.h"
#include "data/services/sync/recipe_collection_sync_service.h"
#include "domain/models/auth_session.h"

#include "support/task_helpers.h"
#include "support/temporary_home.h"
#include "support/ui_test_setup.h"

#include <QApplication>
#include <QMainWindow>

#include <gtest/gtest.h>

namespace {

// The account configuration variables for the life of one test.
class AccountEnvironment
{
public:
    // Passing an empty string stands for a missing configuration in these tests. The earlier
    // values are saved first, so a developer's own settings neither leak into a test nor get lost
    // by it.
    AccountEnvironment(const char *issuer, const char *clientId, const char *apiBaseUrl)
    {
        set("PYRELLO_OIDC_ISSUER", issuer);
        set("PYRELLO_OIDC_CLIENT_ID", clientId);
        set("PYRELLO_API_BASE_URL", apiBaseUrl);
    }
    ~AccountEnvironment()
    {
        // A null value marks a variable that was not set at all, which is different from one set
        // to an empty text, so the first is removed and the second is written back.
        for (const auto &[name, value] : _saved) {
            if (value.isNull()) {
                qunsetenv(name);
            } else {
                qputenv(name, value);
            }
        }
    }
    // A copy would restore the variables a second time, at the end of its own life, and could undo
    // the values of a test still running.
    AccountEnvironment(const AccountEnvironment &) = delete;
    AccountEnvironment &operator=(const AccountEnvironment &) = delete;

private:
    void set(const char *name, const char *value)
    {
        // The old value has to be read before qputenv below replaces it.
        _saved.append({name, qEnvironmentVariableIsSet(name) ? qgetenv(name) : QByteArray()});
        qputenv(name, value);
    }

    // The names are kept as bare pointers, so they must outlive this object; the constructor
    // passes string literals, which do.
    QList<std::pair<const char *, QByteArray>> _saved;
};

// The object behind a role, whatever base it is seen through.
template<class Role>
const void *objectOf(Registry &registry)
{
    // A dynamic_cast to void pointer yields the address of the complete object. With several base
    // classes, the pointers to two roles of one object can differ, so comparing them directly
    // would report two objects where there is one.
    return dynamic_cast<const void *>(registry.get<Role>().get());
}

// True when the object registered for Role is a Twin or derives from it. An empty role gives
// false, since casting a null pointer yields null.
template<class Twin, class Role>
bool holdsTwin(Registry &registry)
{
    return dynamic_cast<Twin *>(registry.get<Role>().get()) != nullptr;
}

// The temporary home is a member, so it exists before SetUp and outlasts the root that a test body
// creates as a local.
class CompositionRegistryTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure here keeps the test body from running, so no root is started without a
        // valid home.
        ASSERT_TRUE(_home.isValid());
        prepareUiForTest(QStringLiteral("en"));
    }

    TemporaryHome _home;
};

} // namespace

// Without an account configuration every shared object is one object under
// all of its roles, and every account-facing service is its disabled twin.
TEST_F(CompositionRegistryTest, RolesShareOneObjectAndTheAccountServicesAreDisabledWithoutAConfiguration)
{
    // Declared ahead of the root so that the variables are in place for the start and stay so
    // until the root is destroyed.
    AccountEnvironment noAccount("", "", "");
    CompositionRoot root;
    runTask(root.start(LaunchOptions()));
    Registry &r = root.registry();

    // Each row names one object and lists the addresses found through its roles. The gateway row,
    // for example, gives four addresses, and the loop compares them with the one found through
    // AuthGateway.
    const std::vector<std::pair<const char *, std::vector<const void *>>> sharedRoles{
        {"recipe repository", {objectOf<RecipeRepository>(r), objectOf<ContentPackageRepository>(r)}},
        {"grill event store",
         {objectOf<GrillEventRepository>(r), objectOf<AccountScopedGrillEventRepository>(r),
          objectOf<GrillEventSyncRepository>(r)}},
        {"grill event progress store",
         {objectOf<GrillEventProgressRepository>(r), objectOf<AccountScopedGrillEventProgressRepository>(r)}},
        {"favorites store", {objectOf<FavoriteRepository>(r), objectOf<DeviceIdentityRepository>(r)}},
        {"gateway",
         {objectOf<AuthGateway>(r), objectOf<AccountExportAuthorizationGateway>(r),
          objectOf<AccountErasureAuthorizationGateway>(r), objectOf<AccountErasureCredentialGateway>(r)}},
        {"notification service",
         {objectOf<CookTimerNotificationService>(r), objectOf<GrillEventNotificationService>(r),
          objectOf<TimingPlanNotificationService>(r), objectOf<TemperatureProbeAlertNotificationService>(r),
          objectOf<NotificationLaunchIntentService>(r)}},
    };
    for (const auto &[name, objects] : sharedRoles) {
        SCOPED_TRACE(name);
        // Without this check a row whose roles are all empty would pass, because null equals null.
        ASSERT_NE(objects.front(), nullptr);
        for (const void *object : objects) {
            EXPECT_EQ(object, objects.front());
        }
    }

    // The extra parentheses keep the comma between the template arguments from splitting the
    // macro's argument in two.
    EXPECT_TRUE((holdsTwin<DisabledAuthGateway, AuthGateway>(r)));
    EXPECT_TRUE((holdsTwin<DisabledAccountExportServerApi, AccountExportServerApi>(r)));
    EXPECT_TRUE((holdsTwin<DisabledProfileApi, ProfileApi>(r)));
    EXPECT_TRUE((holdsTwin<DisabledProfileSyncService, ProfileSyncService>(r)));
    EXPECT_TRUE((holdsTwin<DisabledFavoriteSyncService, FavoriteSyncService>(r)));
    EXPECT_TRUE((holdsTwin<DisabledRecipeCollectionSyncService, RecipeCollectionSyncService>(r)));
    EXPECT_TRUE((holdsTwin<DisabledGrillEventSyncService, GrillEventSyncService>(r)));
    EXPECT_TRUE((holdsTwin<DisabledAccountErasureServerApi, AccountErasureServerApi>(r)));
    EXPECT_TRUE((holdsTwin<DisabledDeviceManagementService, DeviceManagementService>(r)));

    runTask(root.shutDown());
}

// In the whole application a switch of the account scope moves the day
// progress along with the grill events (the grill event sync lifecycle,
// built with the first frame, switches it), though nothing on screen has
// asked for the lifecycle.
TEST_F(CompositionRegistryTest, TheDayProgressFollowsTheAccountScopeInTheWholeApplication)
{
    AccountEnvironment noAccount("", "", "");
    CompositionRoot root;
    runTask(root.start(LaunchOptions()));
    Registry &r = root.registry();
    // Fetched by its concrete class, not by a role, because the test reads accountScope() from the
    // store itself.
    const auto progress = r.get<SqliteGrillEventProgressRepository>();
    const auto scope = r.get<AccountScopeCoordinator>();
    // The first scope must be in place before the switch, otherwise the check for the anonymous
    // scope could run too early and a late first switch could blur the result.
    runTask(scope->settled());
    ASSERT_EQ(progress->accountScope(), QStringLiteral("anonymous"));

    // Only the issuer and the subject are filled in; the expected scope key is asked of the
    // session, so the test does not depend on how the key is written.
    const AuthSession session{QStringLiteral("https://id.example"), QStringLiteral("subject-1"), std::nullopt,
                              std::nullopt};
    runTask(scope->requestScope(session));

    EXPECT_EQ(progress->accountScope(), session.accountScopeKey());
    runTask(root.shutDown());
}

// An account configuration whose addresses break the https rule stops the
// start with the rule's message, before any window.
TEST_F(CompositionRegistryTest, AnInsecureAccountAddressStopsTheStartBeforeAnyWindow)
{
    struct Case
    {
        const char *issuer;
        const char *apiBaseUrl;
        const char *message;
    };
    const Case cases[] = {
        {"http://id.example", "https://api.example",
         "PYRELLO_OIDC_ISSUER must use HTTPS; HTTP is accepted only for a loopback development issuer."},
        {"http://127.0.0.1:9", "http://api.example",
         "PYRELLO_API_BASE_URL must use HTTPS; HTTP is accepted only for a loopback development API."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.issuer);
        // Both objects are made anew for each case, so the second start meets neither the root nor
        // the variables of the first.
        AccountEnvironment account(c.issuer, "pyrello-desktop", c.apiBaseUrl);
        CompositionRoot root;
        try {
            runTask(root.start(LaunchOptions()));
            // This failure is not fatal, so the window checks and the shut-down below still run
            // when the start wrongly succeeds.
            ADD_FAILURE() << "the start went on";
        } catch (const PyrelloError &error) {
            EXPECT_EQ(error.message(), QString::fromUtf8(c.message));
        }
        EXPECT_EQ(root.app(), nullptr);
        // Looks through the application's top-level widgets as well, since app() being null would
        // not reveal a main window created apart from it.
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            EXPECT_EQ(qobject_cast<QMainWindow *>(widget), nullptr);
        }
        // The shut-down must also complete on a root whose start was broken off by an exception.
        runTask(root.shutDown());
    }
}
