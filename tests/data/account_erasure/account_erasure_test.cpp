/*
 * Drives the erasure of an account from end to end: a DELETE to the server, a checkpoint that
 * records its acceptance, then a device half that cancels notifications, removes photo files and
 * rows, and signs out. The fixture seeds three account scopes and the device-local tables in a
 * real database and joins the erasure classes to a loopback server and a fake sign-in gateway.
 * Tests compare row listings from before and after, and one shared log whose order matters.
 * Failures and session changes are injected at named log entries, at the checkpoint or in the
 * server's answer.
 */
#include "data/account_export/account_export_fixture.h"

#include "core/registry.h"
#include "data/services/account_erasure/account_erasure_coordinator.h"
#include "data/services/account_erasure/account_erasure_registration.h"
#include "data/services/account_erasure/device_account_erasure_finalizer.h"
#include "data/services/account_erasure/device_erasure_cleanup.h"
#include "data/services/account_erasure/http_account_erasure_server_api.h"
#include "data/services/account_erasure/sqlite_account_erasure_checkpoint_repository.h"
#include "data/services/auth/auth_configuration.h"
#include "data/services/cook_log_photos/managed_cook_log_photo_service.h"
#include "data/services/http/network_module_sync_transport.h"
#include "data/services/notifications/cook_timer_notification_service.h"
#include "data/services/notifications/grill_event_notification_service.h"
#include "data/services/notifications/timing_plan_notification_service.h"

#include "support/fake_auth_gateway.h"
#include "support/sync_test_server.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <functional>

namespace {

// The one notification service in its three roles, logging each cancel; a
// hook may change the world (the session) or fail at a named cancel.
class SpyNotifications final : public CookTimerNotificationService,
                               public TimingPlanNotificationService,
                               public GrillEventNotificationService
{
public:
    QCoro::Task<CookTimerNotificationStatus> initialize() override { co_return status; }
    QCoro::Task<CookTimerNotificationStatus> requestAuthorization() override { co_return status; }
    CookTimerNotificationStatus notificationStatus() const override { return status; }
    // Scheduling and reconciling do nothing here, because the tests judge an erasure by its
    // cancels alone.
    QCoro::Task<> schedule(AppLocale, QString, CookTimer) override { co_return; }
    // An entry is a role word, a blank and the id, such as "timer timer-1". Hooks and expectations
    // match this whole text, so the words are part of the tests' contract.
    QCoro::Task<> cancel(QString timerId) override { note(QStringLiteral("timer ") + timerId); co_return; }
    QCoro::Task<> reconcile(AppLocale, QDateTime, QString, std::vector<CookTimer>) override { co_return; }
    QCoro::Task<> scheduleTimingPlan(AppLocale, TimingPlan, QDateTime) override { co_return; }
    QCoro::Task<> cancelTimingPlan(QString recipeId) override { note(QStringLiteral("plan ") + recipeId); co_return; }
    QCoro::Task<> reconcileTimingPlans(AppLocale, QDateTime, std::vector<TimingPlan>) override { co_return; }
    QCoro::Task<> scheduleGrillEvent(GrillEvent, AppLocale, QDateTime) override { co_return; }
    QCoro::Task<> cancelGrillEvent(QString eventId) override { note(QStringLiteral("event ") + eventId); co_return; }
    QCoro::Task<> reconcileGrillEvents(std::vector<GrillEvent>, AppLocale, QDateTime, std::vector<TimingPlan>) override
    {
        co_return;
    }

    void note(const QString &entry)
    {
        // Logged before the hook runs, so a cancel at which the hook throws still leaves its
        // entry. The exception then reaches whoever awaits the cancel.
        log.append(entry);
        if (hook) {
            hook(entry);
        }
    }

    CookTimerNotificationStatus status = CookTimerNotificationStatus::Ready;
    QStringList log;
    // Empty means no hook; a test assigns nullptr to switch it off again.
    std::function<void(const QString &)> hook;
};

// The real photo store, noting in the log how many photo rows were left when
// it was erased.
class LoggingPhotoStore final : public CookLogPhotoErasureGateway
{
public:
    LoggingPhotoStore(std::shared_ptr<ManagedCookLogPhotoService> store, std::shared_ptr<PyrelloDatabase> database,
                      QStringList &log)
        : _store(std::move(store)), _database(std::move(database)), _log(log)
    {
    }

    QCoro::Task<> eraseManagedPhotoStore() override
    {
        auto reading = _database->select<CookLogPhotosTable>();
        const auto rows = co_await std::move(reading);
        // The count shows whether the row deletion has already happened: 1 means the files are
        // erased while their row still exists, 0 that the rows went earlier, as on a retry.
        _log.append(QStringLiteral("photos with %1 rows").arg(rows.size()));
        co_await _store->eraseManagedPhotoStore();
    }

private:
    std::shared_ptr<ManagedCookLogPhotoService> _store;
    std::shared_ptr<PyrelloDatabase> _database;
    // Refers to the spy's own log, so photo erasure and cancels fall into one sequence. The spy
    // must outlive this object.
    QStringList &_log;
};

} // namespace

// A real database seeded in every table for the erased account, another
// account and the anonymous scope; a real photo folder; the loopback API.
class AccountErasureTest : public AccountExportFixture
{
protected:
    void SetUp() override
    {
        AccountExportFixture::SetUp();
        ASSERT_TRUE(_files.isValid());
        server.addToken(QStringLiteral("alice-token"), QStringLiteral("alice"), {QStringLiteral("account:delete")});
        gateway.setSession(alice);
        gateway.setAccessToken(QStringLiteral("alice-token"));
        // The store and the outside folder are siblings in one temporary folder. The file keep.jpg
        // can be reached from the store only through the link, so it shows whether a deletion
        // followed that link.
        photoRoot = _files.filePath(QStringLiteral("data"));
        outside = _files.filePath(QStringLiteral("outside"));
        QDir().mkpath(photoRoot + QStringLiteral("/cook_log_photos/abc"));
        QDir().mkpath(outside);
        writeFile(photoRoot + QStringLiteral("/cook_log_photos/abc/p1.jpg"));
        writeFile(outside + QStringLiteral("/keep.jpg"));
        // A link inside the store to a folder outside it.
        QFile::link(outside, photoRoot + QStringLiteral("/cook_log_photos/abc/escape"));

        seedEveryTable();
        addPhoto(QStringLiteral("p1"), 3, QByteArray("abc"));
        // The scopes share most of their ids, such as "event-full" and collection "c", so a
        // deletion that matched on the id without the account would take the other scopes' rows as
        // well and be noticed.
        for (const QString &account : {aliceScope, kAnonymousAccountScope, otherScope}) {
            seedAccount(account);
        }
        // The one device-local table that is emptied even when the user keeps the device data.
        runTask(database->upsert(RecipeMediaManifestsCompanion{.etag = QStringLiteral("e"),
                                                               .manifestJson = QStringLiteral("{}"),
                                                               .updatedAtUtc = at(t0)}));
        // Gives the erased account a metadata key besides the sync cursor that every scope gets,
        // so the test covers more than one key.
        runTask(database->upsert(AppMetadataCompanion{.accountScope = aliceScope,
                                                      .key = QStringLiteral("device_id"),
                                                      .value = QStringLiteral("d-1")}));
        build();
    }

    static void writeFile(const QString &path)
    {
        QFile file(path);
        // A fatal assertion leaves only this helper, so a failure here is recorded while the
        // calling test goes on.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("jpeg");
    }

    // One row of every account-scoped table for `account`, a tombstoned event among them.
    void seedAccount(const QString &account)
    {
        addPendingWork(account);
        addConflict(account, QStringLiteral("event-clash"), std::nullopt);
        const QString event = QStringLiteral("event-full");
        // The stations, grills, zone targets, assignments and checks below all name this event by
        // account and id, so it is inserted ahead of them.
        addGrillEvent(account, event);
        // An event already marked as deleted. Its row still belongs to the account, so the erasure
        // has to cancel its reminder and remove it like the others.
        runTask(database->insert(GrillEventsCompanion{
            .accountScope = account, .eventId = QStringLiteral("event-tombstone"), .name = QStringLiteral("Gone"),
            .servingAtUtc = at(t0), .cookingCapacity = qint64(1), .createdAtUtc = at(t0), .updatedAtUtc = at(t0),
            .deletedAtUtc = at(t0 + 1)}));
        runTask(database->insert(GrillEventItemsCompanion{.accountScope = account, .eventId = event,
                                                          .recipeId = QStringLiteral("tarja"), .addedAtUtc = at(t0)}));
        runTask(database->insert(GrillEventPreparationStationsCompanion{
            .accountScope = account, .eventId = event, .laneNumber = qint64(1), .nameSnapshot = QStringLiteral("A")}));
        runTask(database->insert(GrillEventGrillsCompanion{
            .accountScope = account, .eventId = event, .position = qint64(0), .grillProfileId = QStringLiteral("g"),
            .grillNameSnapshot = QStringLiteral("Weber"), .cookingZones = qint64(2)}));
        runTask(database->insert(GrillEventGrillZoneTargetsCompanion{
            .accountScope = account, .eventId = event, .grillProfileId = QStringLiteral("g"), .zoneNumber = qint64(1),
            .targetTemperatureCelsius = qint64(200)}));
        runTask(database->insert(GrillEventRecipeAssignmentsCompanion{
            .accountScope = account, .eventId = event, .recipeId = QStringLiteral("tarja"),
            .grillProfileId = QStringLiteral("g")}));
        runTask(database->insert(GrillEventStepChecksCompanion{
            .accountScope = account, .eventId = event, .stepKey = QStringLiteral("s"), .checkedAtUtc = at(t0)}));
        runTask(database->insert(FavoriteStatesCompanion{.accountScope = account, .recipeId = QStringLiteral("tarja"),
                                                         .isFavorite = true, .updatedAtUtc = at(t0)}));
        runTask(database->insert(RecipeCollectionsCompanion{
            .accountScope = account, .collectionId = QStringLiteral("c"), .name = QStringLiteral("Nyár"),
            .iconKey = QStringLiteral("sun"), .createdAtUtc = at(t0), .updatedAtUtc = at(t0)}));
        runTask(database->insert(RecipeCollectionItemsCompanion{
            .accountScope = account, .collectionId = QStringLiteral("c"), .recipeId = QStringLiteral("tarja"),
            .addedAtUtc = at(t0), .updatedAtUtc = at(t0)}));
        runTask(database->insert(CachedAccountProfilesCompanion{
            .accountScope = account, .locale = QStringLiteral("hu"), .measurementSystem = QStringLiteral("metric"),
            .serverVersion = qint64(1), .updatedAtUtc = at(t0)}));
        runTask(database->insert(AppMetadataCompanion{.accountScope = account,
                                                      .key = QStringLiteral("favorites_sync_cursor"),
                                                      .value = QStringLiteral("x")}));
    }

    // Wires the whole erasure anew. Calling it again in the middle of a test gives an empty log
    // without a hook and drops a coordinator the test had put in, while the database, server and
    // gateway keep their state. The checkpoint therefore survives, much as it would over a restart
    // of the program.
    void build()
    {
        notifications = std::make_shared<SpyNotifications>();
        // Only the erasure of the store is used here, and that works from the root folder without
        // the three collaborators passed as null.
        auto store = std::make_shared<ManagedCookLogPhotoService>(photoRoot, nullptr, nullptr, nullptr);
        auto photos = std::make_shared<LoggingPhotoStore>(store, database, notifications->log);
        // The same spy fills each notification role of both cleanups, so the cancels of the
        // device-local part and of the account part land in one log and their order can be
        // checked.
        auto local = std::make_shared<DeviceLocalErasureCleanupService>(
            std::make_shared<SqliteDeviceLocalErasureRepository>(database),
            std::make_shared<DeviceLocalErasureArtifactCleanup>(notifications, notifications, photos));
        auto scope = std::make_shared<DeviceAccountScopeCleanupService>(
            std::make_shared<SqliteDeviceAccountScopeCleanupRepository>(database), gateway,
            std::make_shared<DeviceAccountScopeArtifactCleanup>(notifications, notifications));
        api = std::make_shared<HttpAccountErasureServerApi>(
            server.baseUrl(), gateway,
            std::make_unique<NetworkModuleSyncTransport>(QStringLiteral(PYRELLO_NETWORK_MODULE)),
            std::chrono::milliseconds(5000));
        checkpoints = std::make_shared<SqliteAccountErasureCheckpointRepository>(database);
        finalizer = std::make_shared<DeviceAccountErasureFinalizer>(gateway, std::move(local), std::move(scope),
                                                                    std::make_shared<DeviceErasureFileScrub>(database));
        coordinator = std::make_shared<DefaultAccountErasureCoordinator>(gateway, api, checkpoints, finalizer);
    }

    QCoro::Task<> erase(DeviceLocalDataDisposition disposition)
    {
        // Names alice as the account to erase, whoever the gateway has signed in at that moment.
        // Tests of a session change rely on this. The task is handed back unawaited, for runTask
        // or expectThrows to finish.
        return coordinator->erase(disposition, alice, QStringLiteral("hu"));
    }

    // "table scope" for every row of the account-scoped tables, and "table" for
    // every row of the device-local ones.
    QStringList rows()
    {
        return runTask(database->read([](SqlExecutor &tx) {
            QStringList found;
            for (const SqlRow &row : tx.select(
                     "SELECT 'grill_event_grill_zone_targets', account_scope FROM grill_event_grill_zone_targets "
                     "UNION ALL SELECT 'grill_event_recipe_assignments', account_scope FROM grill_event_recipe_assignments "
                     "UNION ALL SELECT 'grill_event_grills', account_scope FROM grill_event_grills "
                     "UNION ALL SELECT 'grill_event_preparation_stations', account_scope FROM grill_event_preparation_stations "
                     "UNION ALL SELECT 'grill_event_step_checks', account_scope FROM grill_event_step_checks "
                     "UNION ALL SELECT 'grill_event_items', account_scope FROM grill_event_items "
                     "UNION ALL SELECT 'pending_grill_event_operations', account_scope FROM pending_grill_event_operations "
                     "UNION ALL SELECT 'grill_event_conflicts', account_scope FROM grill_event_conflicts "
                     "UNION ALL SELECT 'grill_events', account_scope FROM grill_events "
                     "UNION ALL SELECT 'recipe_collection_items', account_scope FROM recipe_collection_items "
                     "UNION ALL SELECT 'pending_recipe_collection_operations', account_scope FROM pending_recipe_collection_operations "
                     "UNION ALL SELECT 'recipe_collections', account_scope FROM recipe_collections "
                     "UNION ALL SELECT 'pending_favorite_operations', account_scope FROM pending_favorite_operations "
                     "UNION ALL SELECT 'favorite_states', account_scope FROM favorite_states "
                     "UNION ALL SELECT 'pending_account_profile_updates', account_scope FROM pending_account_profile_updates "
                     "UNION ALL SELECT 'cached_account_profiles', account_scope FROM cached_account_profiles "
                     "UNION ALL SELECT 'app_metadata ' || key, account_scope FROM app_metadata "
                     "UNION ALL SELECT 'active_cook_probe_samples', '' FROM active_cook_probe_samples "
                     "UNION ALL SELECT 'active_cook_timers', '' FROM active_cook_timers "
                     "UNION ALL SELECT 'active_cook_sessions', '' FROM active_cook_sessions "
                     "UNION ALL SELECT 'cook_log_photos', '' FROM cook_log_photos "
                     "UNION ALL SELECT 'cook_log_probe_samples', '' FROM cook_log_probe_samples "
                     "UNION ALL SELECT 'cook_log_entries', '' FROM cook_log_entries "
                     "UNION ALL SELECT 'cook_preflight_checks', '' FROM cook_preflight_checks "
                     "UNION ALL SELECT 'grill_profiles', '' FROM grill_profiles "
                     "UNION ALL SELECT 'shopping_list_items', '' FROM shopping_list_items "
                     "UNION ALL SELECT 'timing_plans', '' FROM timing_plans "
                     "UNION ALL SELECT 'recipe_media_manifests', '' FROM recipe_media_manifests "
                     "UNION ALL SELECT 'app_preferences', '' FROM app_preferences")) {
                // Device-local rows have an empty scope, and trimming removes the blank it leaves:
                // "grill_profiles" against "favorite_states <scope>". Metadata lines also carry
                // their key in the middle. A line without a blank is therefore always a
                // device-local one, which the tests use to tell the two groups apart.
                found.append((row.at(0).toText() + QLatin1Char(' ') + row.at(1).toText()).trimmed());
            }
            found.sort();
            // Several rows of one table and scope become one line, so the listing shows which
            // tables still hold something for a scope and not how many rows. The three or more
            // events of alice, for instance, give a single "grill_events" line.
            found.removeDuplicates();
            return found;
        }));
    }

    static QStringList matching(const QStringList &all, const QString &needle)
    {
        return all.filter(needle);
    }

    int deleteRequests()
    {
        int count = 0;
        for (const LoggedSyncRequest &request : server.requests()) {
            // Adds 1 for a match and 0 otherwise, so requests to other paths or with other methods
            // do not count.
            count += request.method == u"DELETE" && request.path == u"/api/v1/account";
        }
        return count;
    }

    const AuthSession alice = sessionOf(QStringLiteral("alice"));
    const AuthSession bob = sessionOf(QStringLiteral("bob"));
    // Computed from alice, so it must be declared after her: members are initialised in the order
    // of their declaration.
    const QString aliceScope = alice.accountScopeKey();
    // The server and the gateway are declared ahead of the services built on them, so they are
    // destroyed after those services.
    SyncTestServer server;
    FakeAuthGateway gateway;
    QString photoRoot;
    QString outside;
    std::shared_ptr<SpyNotifications> notifications;
    std::shared_ptr<HttpAccountErasureServerApi> api;
    std::shared_ptr<SqliteAccountErasureCheckpointRepository> checkpoints;
    // Kept as a member so that a test can combine it with a different checkpoint store in a
    // coordinator of its own.
    std::shared_ptr<DeviceAccountErasureFinalizer> finalizer;
    std::shared_ptr<AccountErasureCoordinator> coordinator;

private:
    QTemporaryDir _files;
};

TEST_F(AccountErasureTest, ErasingTheDeviceTooCancelsThenDeletesFilesThenRowsAndSignsOut)
{
    const QStringList before = rows();
    runTask(erase(DeviceLocalDataDisposition::Erase));

    EXPECT_EQ(deleteRequests(), 1);
    // The DELETE is also the last request the server saw: the device half that follows it sends
    // nothing more.
    const LoggedSyncRequest request = server.requests().constLast();
    EXPECT_EQ(QJsonDocument::fromJson(request.body).object().value(u"confirmation").toString(),
              QStringLiteral("DELETE MY ACCOUNT"));
    // Timers, then plans, then the photo store while its rows still exist,
    // then the erased account's events, tombstones included, and no other's.
    EXPECT_EQ(notifications->log, (QStringList{QStringLiteral("timer timer-1"), QStringLiteral("plan tarja"),
                                               QStringLiteral("photos with 1 rows"),
                                               QStringLiteral("event event-clash"), QStringLiteral("event event-full"),
                                               QStringLiteral("event event-pending-") + aliceScope,
                                               QStringLiteral("event event-tombstone")}));
    const QStringList after = rows();
    // No line may mention the scope at all, which covers the checkpoint as well as the account's
    // data.
    EXPECT_EQ(matching(after, aliceScope), QStringList());
    EXPECT_EQ(matching(after, otherScope), matching(before, otherScope));
    // The leading blank ties the match to the scope at the end of the line.
    EXPECT_EQ(matching(after, QStringLiteral(" anonymous")), matching(before, QStringLiteral(" anonymous")));
    // A line without a blank is a device-local table that still has rows. Only the app preferences
    // may survive this way; the other lines belong to the scopes compared above.
    for (const QString &row : after) {
        EXPECT_TRUE(row.contains(QLatin1Char(' ')) || row == u"app_preferences") << row.toStdString();
    }
    EXPECT_FALSE(gateway.currentSession().has_value());
    // The checkpoint must go once the device half is done. Left behind, it would make a later
    // erase for this scope skip the server.
    EXPECT_FALSE(runTask(checkpoints->isPrimaryConfirmed(aliceScope)));
    // The store is gone; what its link pointed at is not.
    EXPECT_FALSE(QFileInfo::exists(photoRoot + QStringLiteral("/cook_log_photos")));
    EXPECT_TRUE(QFileInfo::exists(outside + QStringLiteral("/keep.jpg")));
    // The server forgot the account: its token no longer works.
    gateway.setSession(alice);
    gateway.setAccessToken(QStringLiteral("alice-token"));
    // Asks the API directly, so the refusal tested is the server's answer to the token, and no
    // device cleanup runs again.
    const auto refused = expectThrows<AccountErasureServerException>(api->erasePrimary(aliceScope, QStringLiteral("en")));
    EXPECT_EQ(refused.reason(), AccountErasureServerFailureReason::Unauthenticated);
}

// The erased texts are gone from the bytes of the database file and its
// journals, not only from its rows: nothing a later reader of the files, or of
// their free space, could find.
TEST_F(AccountErasureTest, ErasingTheDeviceTooLeavesNoErasedTextInTheFileOrItsJournals)
{
    const QByteArray folder = "Alice-secret-folder";
    const QByteArray event = "Alice-secret-event";
    const QByteArray displayName = "Alice-secret-name";
    const QByteArray grill = "Alice-secret-grill";
    runTask(database->insert(RecipeCollectionsCompanion{
        .accountScope = aliceScope, .collectionId = QStringLiteral("c-secret"), .name = QString::fromUtf8(folder),
        .iconKey = QStringLiteral("sun"), .createdAtUtc = at(t0), .updatedAtUtc = at(t0)}));
    runTask(database->insert(GrillEventsCompanion{
        .accountScope = aliceScope, .eventId = QStringLiteral("event-secret"), .name = QString::fromUtf8(event),
        .servingAtUtc = at(t0), .cookingCapacity = qint64(1), .createdAtUtc = at(t0), .updatedAtUtc = at(t0)}));
    // An update, because seeding already gave alice a profile row.
    runTask(database->update(CachedAccountProfilesCompanion{.displayName = QString::fromUtf8(displayName)},
                             "WHERE account_scope = ?", {aliceScope}));
    // This text sits in a device-local table and the other three in account-scoped ones, so both
    // groups of deletions are covered.
    runTask(database->insert(GrillProfilesCompanion{.grillId = QStringLiteral("grill-secret"),
                                                    .name = QString::fromUtf8(grill),
                                                    .grillType = QStringLiteral("gas"), .cookingZones = qint64(1),
                                                    .updatedAtUtc = at(t0)}));
    const QString path = database->filePath();
    const auto fileBytes = [&path] {
        QByteArray bytes;
        // In write-ahead mode a fresh row can sit in the -wal file before it reaches the main one,
        // so all three files are searched together. A file that cannot be opened adds nothing.
        for (const QString &file : {path, path + QStringLiteral("-wal"), path + QStringLiteral("-shm")}) {
            QFile f(file);
            if (f.open(QIODevice::ReadOnly)) {
                bytes += f.readAll();
            }
        }
        return bytes;
    };
    for (const QByteArray &text : {folder, event, displayName, grill}) {
        ASSERT_TRUE(fileBytes().contains(text)) << text.constData(); // where the search would find them
    }
    const QStringList before = rows();

    // Deleting the rows is not enough for this test. By default SQLite leaves the bytes of a
    // deleted row in its page until the space is used again, and old log frames stay until they
    // are overwritten.
    runTask(erase(DeviceLocalDataDisposition::Erase));

    const QByteArray after = fileBytes();
    for (const QByteArray &text : {folder, event, displayName, grill}) {
        EXPECT_FALSE(after.contains(text)) << text.constData();
    }
    // The other accounts' rows are still there, and readable.
    EXPECT_TRUE(after.contains("Garden party"));
    // A cleanup that simply emptied the file would also pass the search above, so the other
    // account's tables must be listed just as before.
    EXPECT_EQ(matching(rows(), otherScope), matching(before, otherScope));
}

TEST_F(AccountErasureTest, KeepingTheDeviceLeavesTheCookAndItsNotificationsAndClearsOnlyTheMediaCache)
{
    const QStringList before = rows();
    runTask(erase(DeviceLocalDataDisposition::Keep));

    // Only the account's event reminders may be cancelled. A timer, plan or photo entry would mean
    // that the device-local part had run although the user chose to keep it.
    for (const QString &entry : notifications->log) {
        EXPECT_TRUE(entry.startsWith(u"event ")) << entry.toStdString();
    }
    const QStringList after = rows();
    EXPECT_EQ(matching(after, aliceScope), QStringList());
    // The pattern has no blank in it, so it picks the device-local lines and leaves out those that
    // end in a scope.
    QStringList expectedLocal = before.filter(QRegularExpression(QStringLiteral("^[a-z_]+$")));
    // The media cache is the single expected difference; every other device-local table listed
    // before has to be listed afterwards.
    expectedLocal.removeAll(QStringLiteral("recipe_media_manifests"));
    EXPECT_EQ(after.filter(QRegularExpression(QStringLiteral("^[a-z_]+$"))), expectedLocal);
    EXPECT_TRUE(QFileInfo::exists(photoRoot + QStringLiteral("/cook_log_photos/abc/p1.jpg")));
}

TEST_F(AccountErasureTest, AFailedDeviceHalfKeepsTheCheckpointAndARetryFinishesWithoutTheServer)
{
    // Fails at the second event cancel. By then the server has accepted the deletion and the
    // timers, plans and photo files are gone, so the retry starts from a half-cleaned device.
    notifications->hook = [](const QString &entry) {
        if (entry == u"event event-full") {
            throw StateError(QStringLiteral("cancel failed"));
        }
    };
    // The hook's StateError arrives as a different type, which lets a caller tell that the server
    // part succeeded and only the device part is left to do.
    expectThrows<AccountErasureLocalFinalizationFailed>(erase(DeviceLocalDataDisposition::Erase));
    EXPECT_TRUE(runTask(checkpoints->isPrimaryConfirmed(aliceScope)));
    // The sign-out comes after the cleanup, so a failure leaves alice signed in. The retry depends
    // on that, because the coordinator refuses an account that is not the current session.
    EXPECT_TRUE(gateway.currentSession().has_value());

    notifications->hook = nullptr;
    // Cleared so that the first entry below belongs to the retry. The timer and plan rows were
    // deleted the first time and cause no new cancels, so the retry's log opens with the photo
    // store, now with 0 rows.
    notifications->log.clear();
    runTask(erase(DeviceLocalDataDisposition::Erase));
    // Still one in total: the retry finds the checkpoint and goes straight to the device half. It
    // asks for no second step-up either.
    EXPECT_EQ(deleteRequests(), 1);
    EXPECT_EQ(gateway.stepUpCount(), 1);
    // The whole device half ran again, from the start.
    EXPECT_EQ(notifications->log.value(0), QStringLiteral("photos with 0 rows"));
    EXPECT_FALSE(runTask(checkpoints->isPrimaryConfirmed(aliceScope)));
    EXPECT_EQ(matching(rows(), aliceScope), QStringList());
}

struct SessionChangeCase
{
    const char *name;
    const char *at;       // the cancel after which the session changes
    const char *nextUser; // null: signed out
    // Whether the erase must throw AccountErasureSessionChanged. A sign-out must not cause that,
    // since no other account's data or credentials are then at stake.
    bool fails;
    // Expected state of alice's account-scoped rows afterwards; the checkpoint row is not counted
    // among them.
    bool accountRowsGone;
    // Expected state of the device-local rows, judged by the active cook session alone.
    bool cookRowsGone;
};

class AccountErasureSessionTest : public AccountErasureTest, public ::testing::WithParamInterface<SessionChangeCase>
{
};

TEST_P(AccountErasureSessionTest, ASessionChangeStopsTheDeviceHalfButASignOutDoesNot)
{
    const SessionChangeCase c = GetParam();
    // The case is captured by value because the hook is stored in the spy, which outlives this
    // function's locals.
    notifications->hook = [this, c](const QString &entry) {
        if (entry == QLatin1String(c.at)) {
            // A null user becomes an empty session, which is how the sign-out is played.
            gateway.setSession(c.nextUser ? std::optional(sessionOf(QLatin1String(c.nextUser))) : std::nullopt);
        }
    };
    if (c.fails) {
        expectThrows<AccountErasureSessionChanged>(erase(DeviceLocalDataDisposition::Erase));
        // The other account's credentials are left alone.
        EXPECT_EQ(gateway.currentSession(), std::optional(bob));
        EXPECT_TRUE(runTask(checkpoints->isPrimaryConfirmed(aliceScope)));
    } else {
        runTask(erase(DeviceLocalDataDisposition::Erase));
    }
    const QStringList after = rows();
    // Once the account's rows are gone, its checkpoint row is all that may be left.
    EXPECT_EQ(matching(after, aliceScope).size() <= 1, c.accountRowsGone);
    // The cook session stands for the whole device-local group. It is still listed when the
    // session changed at the timers and gone when it changed at the event reminders, which come
    // later.
    EXPECT_EQ(after.contains(QStringLiteral("active_cook_sessions")), !c.cookRowsGone);
}

// The moment of the change decides what is left. At "timer timer-1" the erase stops before either
// group of rows is deleted, so both flags are false. At "event event-full" it is too late to save
// either group, even where the erase then fails for bob.
INSTANTIATE_TEST_SUITE_P(
    Cases, AccountErasureSessionTest,
    ::testing::Values(SessionChangeCase{"another account during the timers", "timer timer-1", "bob", true, false, false},
                      SessionChangeCase{"another account during the reminders", "event event-full", "bob", true, true,
                                        true},
                      SessionChangeCase{"a sign-out during the reminders", "event event-full", nullptr, false, true,
                                        true}),
    [](const ::testing::TestParamInfo<SessionChangeCase> &info) {
        // Test names may hold only letters, digits and underscores and must be unique, so the
        // index is appended: AnotherAccount0, AnotherAccount1, SignOut2.
        return std::string(info.param.nextUser ? "AnotherAccount" : "SignOut") + std::to_string(info.index);
    });

// Hands the checkpoint on, then lets the test act once it is written.
class HookedCheckpoints final : public AccountErasureCheckpointRepository
{
public:
    HookedCheckpoints(std::shared_ptr<AccountErasureCheckpointRepository> inner, std::function<void()> afterMark)
        : _inner(std::move(inner))
        , _afterMark(std::move(afterMark))
    {
    }
    QCoro::Task<bool> isPrimaryConfirmed(QString accountScope) override
    {
        return _inner->isPrimaryConfirmed(std::move(accountScope));
    }
    QCoro::Task<> markPrimaryConfirmed(QString accountScope) override
    {
        auto marking = _inner->markPrimaryConfirmed(std::move(accountScope));
        // The inner write has to finish before the callback runs, so the test acts when the mark
        // is stored but the device half has not begun. If the write throws, the callback is not
        // reached.
        co_await std::move(marking);
        _afterMark();
    }
    QCoro::Task<> clearPrimaryConfirmed(QString accountScope) override
    {
        return _inner->clearPrimaryConfirmed(std::move(accountScope));
    }

private:
    std::shared_ptr<AccountErasureCheckpointRepository> _inner;
    std::function<void()> _afterMark;
};

TEST_F(AccountErasureTest, AnotherAccountSignedInWhileTheServerAnsweredLeavesTheDeviceHalfForARetry)
{
    // Signs bob in between the stored checkpoint and the device half, the gap in which the
    // server's copy is gone and the device's is not.
    auto hooked = std::make_shared<HookedCheckpoints>(checkpoints, [this] { gateway.setSession(bob); });
    // Only the coordinator is replaced. It shares the API, the finalizer and, through the wrapper,
    // the checkpoint store with the one from the fixture.
    coordinator = std::make_shared<DefaultAccountErasureCoordinator>(gateway, api, hooked, finalizer);
    const QStringList before = rows();

    expectThrows<AccountErasureSessionChanged>(erase(DeviceLocalDataDisposition::Erase));
    // The server erased the account; this device kept everything and the mark.
    EXPECT_EQ(deleteRequests(), 1);
    EXPECT_TRUE(runTask(checkpoints->isPrimaryConfirmed(aliceScope)));
    // One line more than before is the checkpoint itself; no line of the account or the device was
    // lost.
    EXPECT_EQ(rows().size(), before.size() + 1);
    // An empty log means that the session was checked before the first cancel.
    EXPECT_TRUE(notifications->log.isEmpty());
    EXPECT_EQ(gateway.currentSession(), std::optional(bob));

    // Back as the erased account, the device half finishes without the server.
    build();
    // The checkpoint is read from the database, so the newly built coordinator knows that the
    // server is done, and the request count below stays at 1.
    gateway.setSession(alice);
    runTask(erase(DeviceLocalDataDisposition::Erase));
    EXPECT_EQ(deleteRequests(), 1);
    EXPECT_FALSE(runTask(checkpoints->isPrimaryConfirmed(aliceScope)));
    EXPECT_EQ(matching(rows(), aliceScope), QStringList());
}

TEST_F(AccountErasureTest, TheRegisteredCoordinatorReachesTheServerOnlyWithAnAccountConfiguration)
{
    for (const bool configured : {false, true}) {
        SCOPED_TRACE(configured);
        Registry registry;
        registry.value<PyrelloDatabase>(database);
        // Builds a shared_ptr that points at the gateway but owns nothing, as its owner is an
        // empty pointer. Releasing it destroys nothing, so the fixture's member has to outlive the
        // registry.
        registry.value<AuthGateway>(std::shared_ptr<AuthGateway>(std::shared_ptr<void>(), &gateway));
        // The type is written out so that the spy is registered under each interface; left to
        // deduction, all three would be registered as SpyNotifications and collide.
        registry.value<CookTimerNotificationService>(notifications);
        registry.value<TimingPlanNotificationService>(notifications);
        registry.value<GrillEventNotificationService>(notifications);
        registry.value<CookLogPhotoService>(
            std::make_shared<ManagedCookLogPhotoService>(photoRoot, nullptr, nullptr, nullptr));
        // Comes after the values above because a factory may only look up what was registered
        // before it. The server address is given in both passes, so it is the absent first
        // argument that leaves the API unconfigured.
        registerAccountErasure(registry,
                               AuthConfiguration(configured ? std::optional(QUrl(QStringLiteral("https://id.example/")))
                                                            : std::nullopt,
                                                 QStringLiteral("pyrello"), server.baseUrl()));

        // Every dependency of the coordinator resolves in either case.
        const auto coordinator = registry.get<AccountErasureCoordinator>();
        ASSERT_NE(coordinator, nullptr);
        EXPECT_EQ(registry.get<AccountErasureServerApi>()->isConfigured(), configured);
        // Without a configuration the erase must fail before anything has happened: no request, no
        // cancel and no checkpoint.
        if (!configured) {
            const auto error = expectThrows<AccountErasureServerException>(
                coordinator->erase(DeviceLocalDataDisposition::Erase, alice, QStringLiteral("en")));
            EXPECT_EQ(error.reason(), AccountErasureServerFailureReason::Unavailable);
            EXPECT_EQ(deleteRequests(), 0);
            EXPECT_TRUE(notifications->log.isEmpty());
            // The fixture's checkpoint store works on the same database as the registered
            // coordinator, so it would see a mark written by it.
            EXPECT_FALSE(runTask(checkpoints->isPrimaryConfirmed(aliceScope)));
        }
        // Disposed within the pass, because the next one registers the same database, gateway and
        // spy in a new registry.
        runTask(registry.dispose());
    }
}

TEST_F(AccountErasureTest, AnUnacceptedServerAnswerLeavesTheDeviceUntouched)
{
    struct Case
    {
        const char *fault;
        AccountErasureServerFailureReason reason;
        QString message;
    };
    using R = AccountErasureServerFailureReason;
    // Each case spoils the server's answer and names the error expected for it. A detail text from
    // the server is used trimmed, so "  Slow down. " gives "Slow down.", and a blank one falls
    // back to the text with the status, as for 503. The statuses 503 and 504 count as unavailable
    // but 429 as a protocol error, and a redirect is reported as 302 instead of being followed.
    const QList<Case> cases = {
        {R"({"set":{"extra":1}})", R::Protocol, QStringLiteral("Account deletion response state is invalid.")},
        {R"({"replace":[["primary-erased","primary-kept"]]})", R::Protocol,
         QStringLiteral("Account deletion response state is invalid.")},
        // Checked before the body: an unreadable body still reports the headers.
        {R"({"responseHeaders":{"x-content-type-options":null},"replace":[["{","<"]]})", R::Protocol,
         QStringLiteral("Account deletion response security headers are invalid.")},
        {R"({"responseHeaders":{"cache-control":"private"}})", R::Protocol,
         QStringLiteral("Account deletion response security headers are invalid.")},
        {R"({"responseHeaders":{"content-type":"text/plain"}})", R::Protocol,
         QStringLiteral("Account deletion response security headers are invalid.")},
        {R"({"replace":[["{","["]]})", R::Protocol, QStringLiteral("Account deletion response is not valid JSON.")},
        {R"({"padTo":16385})", R::Protocol, QStringLiteral("Account deletion response is too large.")},
        {R"({"respond":{"status":429,"json":{"detail":"  Slow down. "}}})", R::Protocol, QStringLiteral("Slow down.")},
        {R"({"respond":{"status":503,"json":{"detail":" "}}})", R::Unavailable,
         QStringLiteral("Account deletion request failed with HTTP 503.")},
        {R"({"respond":{"status":504}})", R::Unavailable, QStringLiteral("Account deletion request failed with HTTP 504.")},
        {R"({"respond":{"status":401}})", R::Unauthenticated,
         QStringLiteral("Account deletion request failed with HTTP 401.")},
        {R"({"respond":{"status":403}})", R::Forbidden, QStringLiteral("Account deletion request failed with HTTP 403.")},
        {R"({"redirectTo":"other"})", R::Protocol, QStringLiteral("Account deletion request failed with HTTP 302.")},
    };
    const QStringList before = rows();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.fault);
        // The cases hold only what differs; the method and path added here aim the fault at the
        // deletion request.
        QJsonObject fault = QJsonDocument::fromJson(c.fault).object();
        fault.insert(QStringLiteral("method"), QStringLiteral("DELETE"));
        fault.insert(QStringLiteral("path"), QStringLiteral("/api/v1/account"));
        // Every case against an account the server still has.
        server.reset(true);
        server.addToken(QStringLiteral("alice-token"), QStringLiteral("alice"), {QStringLiteral("account:delete")});
        server.addFault(QJsonDocument(fault).toJson(QJsonDocument::Compact));
        const auto error = expectThrows<AccountErasureServerException>(erase(DeviceLocalDataDisposition::Erase));
        EXPECT_EQ(error.reason(), c.reason);
        EXPECT_EQ(error.message(), c.message);
        // An answer that is not accepted leaves no mark, so the next attempt has to ask the server
        // again.
        EXPECT_FALSE(runTask(checkpoints->isPrimaryConfirmed(aliceScope)));
    }
    // Compared once after the loop, since the database is not reset between cases and a deletion
    // in any of them would still show here.
    EXPECT_EQ(rows(), before);
    EXPECT_TRUE(notifications->log.isEmpty());
    EXPECT_TRUE(QFileInfo::exists(photoRoot + QStringLiteral("/cook_log_photos/abc/p1.jpg")));
}

TEST_F(AccountErasureTest, AFreshSignInAsAnotherAccountSendsNothing)
{
    // Bob is signed in while the deletion is asked for alice's scope. The API has to notice this
    // itself, before it sends a request that would carry bob's credentials.
    gateway.setSession(bob);
    const auto error = expectThrows<AccountErasureServerException>(api->erasePrimary(aliceScope, QStringLiteral("en")));
    EXPECT_EQ(error.reason(), AccountErasureServerFailureReason::AccountChanged);
    EXPECT_EQ(error.message(), QStringLiteral("The signed-in account changed during deletion authorization."));
    EXPECT_EQ(deleteRequests(), 0);
    // The coordinator itself refuses a session that is no longer the current one.
    expectThrows<AccountErasureSessionChanged>(erase(DeviceLocalDataDisposition::Keep));
    // The two refused calls together led to one step-up, not two.
    EXPECT_EQ(gateway.stepUpCount(), 1);
}

TEST_F(AccountErasureTest, TheCheckpointStoreRefusesAnythingButAHexScope)
{
    // In turn an empty scope, a word that is not hexadecimal, upper-case digits, one character too
    // few and one too many. With alice's own scope accepted below, this pins the form to exactly
    // 64 lower-case hexadecimal digits.
    for (const QString &scope : {QString(), QStringLiteral("anonymous"), aliceScope.toUpper(), aliceScope.left(63),
                                 aliceScope + QLatin1Char('0')}) {
        SCOPED_TRACE(scope.toStdString());
        // All three operations check the scope and name the same argument, so a malformed scope
        // cannot be written, looked up or cleared.
        EXPECT_EQ(expectThrows<ArgumentError>(checkpoints->markPrimaryConfirmed(scope)).name(),
                  QStringLiteral("accountScope"));
        EXPECT_EQ(expectThrows<ArgumentError>(checkpoints->isPrimaryConfirmed(scope)).name(),
                  QStringLiteral("accountScope"));
        EXPECT_EQ(expectThrows<ArgumentError>(checkpoints->clearPrimaryConfirmed(scope)).name(),
                  QStringLiteral("accountScope"));
    }
    runTask(checkpoints->markPrimaryConfirmed(aliceScope));
    // Marking twice is allowed and does not add up: the single clear below removes the mark.
    runTask(checkpoints->markPrimaryConfirmed(aliceScope));
    EXPECT_TRUE(runTask(checkpoints->isPrimaryConfirmed(aliceScope)));
    runTask(checkpoints->clearPrimaryConfirmed(aliceScope));
    EXPECT_FALSE(runTask(checkpoints->isPrimaryConfirmed(aliceScope)));
}

TEST_F(AccountErasureTest, AMissingTableRollsItsWholeGroupBack)
{
    // Takes away one of the account-scoped tables, so the erasure cannot finish its group.
    runTask(database->customStatement("DROP TABLE cached_account_profiles", {}, TableId::CachedAccountProfiles));
    const auto events = [this] {
        // Queries the table on each call, so the same lambda gives the count before and after the
        // failed erasure.
        return runTask(database->select<GrillEventsTable>("WHERE account_scope = ?", {aliceScope})).size();
    };
    const std::size_t before = events();
    SqliteDeviceAccountScopeCleanupRepository repository(database);
    // Called on the repository itself, without the coordinator, so the StateError arrives
    // unwrapped and its message can be compared.
    const auto error = expectThrows<StateError>(repository.eraseAccountScope(aliceScope));
    EXPECT_EQ(error.message(), QStringLiteral("Missing account-scoped table: cached_account_profiles"));
    EXPECT_EQ(events(), before);
    // With no events at the start, the comparison above would hold without proving anything.
    EXPECT_GT(before, 0u);
}

TEST_F(AccountErasureTest, TheStoreInPlaceOfALinkIsRemovedAsALink)
{
    const QString store = photoRoot + QStringLiteral("/cook_log_photos");
    // The real folder has to go first, because the link is created under its name.
    ASSERT_TRUE(QDir(store).removeRecursively());
    ASSERT_TRUE(QFile::link(outside, store));
    ManagedCookLogPhotoService service(photoRoot, nullptr, nullptr, nullptr);
    runTask(service.eraseManagedPhotoStore());
    // Asks about the link itself. An exists() check would follow it to the outside folder, which
    // is meant to remain.
    EXPECT_FALSE(QFileInfo(store).isSymLink());
    EXPECT_TRUE(QFileInfo::exists(outside + QStringLiteral("/keep.jpg")));
    runTask(service.eraseManagedPhotoStore()); // an absent store is no error
}
