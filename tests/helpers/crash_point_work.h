/*
 * Builds a favorites sync and an account erasure over a database the caller supplies, with the
 * sign-in faked and the SQLite repositories real. pullFavorites talks to apiBaseUrl through the
 * network module, while eraseAlice takes its server half as an argument. Each is a coroutine that
 * keeps its gateway, services and coordinator in its own frame, so the caller must await the task
 * to its end with an event loop running. Neither closes the database; that is left to the caller.
 */
#pragma once

// The work the crash tests interrupt, shared by the host process that is
// killed and by the test that plays the next start.
#include "core/clock.h"
#include "data/local/pyrello_database.h"
#include "data/repositories/sqlite_favorite_repository.h"
#include "data/services/account_erasure/account_erasure_coordinator.h"
#include "data/services/account_erasure/account_erasure_server_api.h"
#include "data/services/account_erasure/device_account_erasure_finalizer.h"
#include "data/services/account_erasure/device_erasure_cleanup.h"
#include "data/services/account_erasure/sqlite_account_erasure_checkpoint_repository.h"
#include "data/services/cook_log_photos/managed_cook_log_photo_service.h"
#include "data/services/http/network_module_sync_transport.h"
#include "data/services/notifications/cook_timer_notification_service.h"
#include "data/services/notifications/grill_event_notification_service.h"
#include "data/services/notifications/timing_plan_notification_service.h"
#include "data/services/sync/favorite_sync_coordinator.h"
#include "data/services/sync/http/http_favorite_sync_api.h"
#include "data/services/http/sync_request_discipline.h"

#include "support/fake_auth_gateway.h"

#include <memory>

namespace crash_point {

// The server half of the erasure, confirmed at once.
class ConfirmingServerApi final : public AccountErasureServerApi
{
public:
    bool isConfigured() const override { return true; }
    QCoro::Task<> erasePrimary(QString, QString) override
    {
        // The body has no suspension point, so the count rises and the task completes within the
        // call itself.
        ++calls;
        co_return;
    }
    void close() override {}

    // Counts the calls on this object alone. A new process starts again at 0, so it tells whether
    // this run reached the server step.
    int calls = 0;
};

// A platform without notifications.
class NoNotifications final : public CookTimerNotificationService,
                              public TimingPlanNotificationService,
                              public GrillEventNotificationService
{
public:
    QCoro::Task<CookTimerNotificationStatus> initialize() override { co_return notificationStatus(); }
    QCoro::Task<CookTimerNotificationStatus> requestAuthorization() override { co_return notificationStatus(); }
    // initialize() and requestAuthorization() answer with this too, so asking for permission never
    // changes the status.
    CookTimerNotificationStatus notificationStatus() const override { return CookTimerNotificationStatus::Unsupported; }
    QCoro::Task<> schedule(AppLocale, QString, CookTimer) override { co_return; }
    QCoro::Task<> cancel(QString) override { co_return; }
    QCoro::Task<> reconcile(AppLocale, QDateTime, QString, std::vector<CookTimer>) override { co_return; }
    QCoro::Task<> scheduleTimingPlan(AppLocale, TimingPlan, QDateTime) override { co_return; }
    QCoro::Task<> cancelTimingPlan(QString) override { co_return; }
    QCoro::Task<> reconcileTimingPlans(AppLocale, QDateTime, std::vector<TimingPlan>) override { co_return; }
    QCoro::Task<> scheduleGrillEvent(GrillEvent, AppLocale, QDateTime) override { co_return; }
    QCoro::Task<> cancelGrillEvent(QString) override { co_return; }
    QCoro::Task<> reconcileGrillEvents(std::vector<GrillEvent>, AppLocale, QDateTime, std::vector<TimingPlan>) override
    {
        co_return;
    }
};

// One favorites sync of "alice" (token "alice-token") over the database.
inline QCoro::Task<FavoriteSyncReport> pullFavorites(std::shared_ptr<PyrelloDatabase> database, QUrl apiBaseUrl,
                                                     QString modulePath)
{
    // Declared ahead of the coordinator, whose API is built on a reference to it. Locals are
    // destroyed in reverse order, so the gateway outlasts its user.
    FakeAuthGateway gateway;
    gateway.setAccessToken(QStringLiteral("alice-token"));
    auto store = std::make_shared<SqliteFavoriteRepository>(database, std::make_shared<SystemClock>(),
                                                            std::make_shared<RandomUuidSource>());
    FavoriteSyncCoordinator coordinator(
        store,
        std::make_unique<HttpFavoriteSyncApi>(apiBaseUrl, gateway,
                                              std::make_unique<NetworkModuleSyncTransport>(modulePath)),
        std::make_shared<RandomUuidSource>(), currentSyncPlatform());
    const FavoriteSyncReport report = co_await coordinator.synchronize();
    // A destructor cannot await, so the coordinator is wound down here while the report waits in
    // the frame.
    co_await coordinator.dispose();
    co_return report;
}

// The erasure of "alice"'s account keeping the cooking history, on a
// platform without notifications.
inline QCoro::Task<> eraseAlice(std::shared_ptr<PyrelloDatabase> database,
                                std::shared_ptr<AccountErasureServerApi> server, QString photoRoot)
{
    FakeAuthGateway gateway;
    const AuthSession alice = sessionOf(QStringLiteral("alice"));
    gateway.setSession(alice);
    // One object implements the three notification interfaces, so the same pointer can fill both
    // notification parameters of each cleanup below.
    auto notifications = std::make_shared<NoNotifications>();
    // crash_point_host passes the database path plus ".photos", so a database at /tmp/t.db has its
    // photo folder at /tmp/t.db.photos.
    auto photos = std::make_shared<ManagedCookLogPhotoService>(photoRoot, nullptr, nullptr, nullptr);
    auto local = std::make_shared<DeviceLocalErasureCleanupService>(
        std::make_shared<SqliteDeviceLocalErasureRepository>(database),
        std::make_shared<DeviceLocalErasureArtifactCleanup>(notifications, notifications, photos));
    auto scope = std::make_shared<DeviceAccountScopeCleanupService>(
        std::make_shared<SqliteDeviceAccountScopeCleanupRepository>(database), gateway,
        std::make_shared<DeviceAccountScopeArtifactCleanup>(notifications, notifications));
    // The checkpoints, both cleanups and the file scrub are given the one shared database object.
    // server, local and scope are moved from here on and must not be used afterwards.
    DefaultAccountErasureCoordinator coordinator(
        gateway, std::move(server),
        std::make_shared<SqliteAccountErasureCheckpointRepository>(database),
        std::make_shared<DeviceAccountErasureFinalizer>(gateway, std::move(local), std::move(scope),
                                                        std::make_shared<DeviceErasureFileScrub>(database)));
    // The same session value is set in the gateway and passed here, so both name one account. An
    // exception from the erasure reaches whoever awaits this task.
    co_await coordinator.erase(DeviceLocalDataDisposition::Keep, alice, QStringLiteral("en"));
}

} // namespace crash_point
