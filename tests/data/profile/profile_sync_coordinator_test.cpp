/*
 * Drives a ProfileSyncCoordinator end to end: an edit is queued in the fixture's store,
 * synchronize() pushes it with a PUT through HttpProfileApi to a loopback server, and the test
 * then looks at the result, the stored state and the server's request log. Faults queued on the
 * server stand in for lost, slow and refused answers. The tests that queue an edit first cache the
 * server's profile, since the edit is made against that profile's version. The last test checks
 * instead which implementations registerProfile puts in the registry with and without an account
 * configuration.
 */
#include "profile_fixture.h"
#include "profile_server_fixture.h"

#include "core/errors.h"
#include "core/registry.h"
#include "data/services/auth/auth_configuration.h"
#include "data/services/auth/auth_gateway.h"
#include "data/services/profile/profile_registration.h"
#include "data/services/profile/profile_sync_coordinator.h"

#include <QTest>

namespace {

// The coordinator over the real store and the real client against the loopback API.
class ProfileSyncCoordinatorTest : public ProfileStoreTest
{
protected:
    // The coordinator takes the fixture's store, so the base SetUp has to run before it is built.
    // The token registered on the server and the one the gateway hands out must be the same text.
    // It carries the read and the write scope, because a run may GET as well as PUT.
    void SetUp() override
    {
        ProfileStoreTest::SetUp();
        server.addToken(QStringLiteral("alice-token"), QStringLiteral("alice"),
                        {QStringLiteral("profile:read"), QStringLiteral("profile:write")});
        gateway.setAccessToken(QStringLiteral("alice-token"));
        api = newClient();
        coordinator = std::make_shared<ProfileSyncCoordinator>(store, api);
    }

    // Waits for the coordinator to be disposed before the base class tears down, so that no run is
    // still using the store by then.
    void TearDown() override
    {
        runTask(coordinator->dispose());
        ProfileStoreTest::TearDown();
    }

    // Makes a separate client with its own transport for the same server and account. Besides the
    // one under the coordinator, a test uses a second one to play another device that changes the
    // profile behind the coordinator's back.
    std::shared_ptr<HttpProfileApi> newClient()
    {
        return std::make_shared<HttpProfileApi>(
            server.baseUrl(), gateway, std::make_unique<NetworkModuleSyncTransport>(QStringLiteral(PYRELLO_NETWORK_MODULE)));
    }

    // The server's profile, cached as the card does at sign-in.
    UserProfile cacheServerProfile()
    {
        const UserProfile profile = runTask(api->getProfile());
        runTask(store->saveRemote(scope, profile));
        return profile;
    }

    // Returns the bodies of the logged PUT requests in log order and leaves out the GETs. It reads
    // the whole log, so a count covers what was sent since the last server.reset().
    QStringList puts()
    {
        QStringList bodies;
        for (const LoggedSyncRequest &request : server.requests()) {
            if (request.method == u"PUT") {
                bodies.append(QString::fromUtf8(request.body));
            }
        }
        return bodies;
    }

    // Runs one synchronization to its end. A failure of the run is thrown from here, which the
    // EXPECT_THROW checks rely on.
    ProfileSyncResult sync() { return runTask(coordinator->synchronize(scope)); }

    // Members are destroyed in reverse order, so the fixture lets go of the coordinator and the
    // client before the gateway and the server they were built with.
    SyncTestServer server;
    FakeAuthGateway gateway;
    std::shared_ptr<HttpProfileApi> api;
    std::shared_ptr<ProfileSyncCoordinator> coordinator;
};

// Covers both empty cases: first no profile at all for the scope, then a cached profile without an
// edit. The reset in between drops the GET made by the caching, so an empty log proves that the
// second run sent nothing, not even a read.
TEST_F(ProfileSyncCoordinatorTest, NothingCachedOrQueuedSendsNothing)
{
    EXPECT_EQ(sync().kind, ProfileSyncResultKind::NoPending);
    cacheServerProfile();
    server.reset();

    EXPECT_EQ(sync().kind, ProfileSyncResultKind::NoPending);
    EXPECT_TRUE(server.requests().isEmpty());
}

// Both calls are made before either task is awaited, so the second finds the first unfinished. One
// PUT with two Completed results shows that the run was shared; separate runs would leave a second
// PUT or a NoPending result.
TEST_F(ProfileSyncCoordinatorTest, TwoCallersOfOneScopeShareOneRunAndItsResult)
{
    const UserProfile cached = cacheServerProfile();
    queue(QStringLiteral("op-1"), QStringLiteral("Ada"), cached.version);
    server.reset();

    auto first = coordinator->synchronize(scope);
    auto second = coordinator->synchronize(scope);
    const ProfileSyncResult a = runTask(std::move(first));
    const ProfileSyncResult b = runTask(std::move(second));

    EXPECT_EQ(a.kind, ProfileSyncResultKind::Completed);
    ASSERT_TRUE(a.profile && b.profile);
    EXPECT_EQ(*a.profile, *b.profile);
    EXPECT_EQ(b.kind, ProfileSyncResultKind::Completed);
    EXPECT_EQ(puts().size(), 1);
    const std::optional<UserProfileLocalState> state = runTask(store->load(scope));
    EXPECT_EQ(state->cached, *a.profile);
    EXPECT_FALSE(state->pending);
}

// The server applied an earlier push but its answer was lost: the edit's
// 409 is settled by the server already holding the same values.
TEST_F(ProfileSyncCoordinatorTest, ALostAnswerIsSettledByTheServersMatchingProfile)
{
    const UserProfile cached = cacheServerProfile();
    queue(QStringLiteral("op-1"), QStringLiteral("Ada"), cached.version);
    // The server carries out this PUT but answers 503, so it moves on to the next version while
    // the client is told that the push failed.
    server.addFault(R"({"path":"/api/v1/profile","method":"PUT","applied":true,"respond":{"status":503}})");

    EXPECT_THROW(sync(), ProfileUnavailable);
    // The failed push counts as an attempt and leaves the edit queued under its operation id, so
    // the next run can send it again.
    EXPECT_EQ(pendingRow()->attemptCount, 1);
    EXPECT_EQ(pendingRow()->operationId, QStringLiteral("op-1"));

    // This PUT still expects version 1 while the server is at 2. The run reads the server's
    // profile after the refusal, finds the edit's values in it and reports success. Version 2 in
    // the result shows that the edit was applied once, not twice.
    const ProfileSyncResult result = sync();

    EXPECT_EQ(result.kind, ProfileSyncResultKind::Completed);
    ASSERT_TRUE(result.profile);
    EXPECT_EQ(result.profile->displayName, QStringLiteral("Ada"));
    EXPECT_EQ(result.profile->version, 2);
    EXPECT_FALSE(pendingRow());
    EXPECT_EQ(runTask(store->load(scope))->cached, *result.profile);
    EXPECT_EQ(puts().size(), 2); // the same edit twice, on the same version
    EXPECT_EQ(puts()[0], puts()[1]);
}

// Follows a conflict to its end. The server holds other values than the edit, so the run caches
// the server's profile, keeps the edit and marks it for resolution. requeueConflict then lets the
// edit go out again.
TEST_F(ProfileSyncCoordinatorTest, ADifferentServerProfileWaitsForTheUserAndIsSentAgainAfterRequeuing)
{
    const UserProfile cached = cacheServerProfile();
    queue(QStringLiteral("op-1"), QStringLiteral("Mine"), cached.version);
    // If the cached version is 1, this update takes the server to 2. The edit queued above still
    // expects 1 and is refused; requeued on 2, it is confirmed as 3.
    const UserProfile theirs = runTask(newClient()->updateProfile(QStringLiteral("Theirs"), cached.version,
                                                                  QStringLiteral("de"), MeasurementSystem::Imperial));
    server.reset();

    const ProfileSyncResult conflict = sync();

    EXPECT_EQ(conflict.kind, ProfileSyncResultKind::Conflict);
    ASSERT_TRUE(conflict.localState && conflict.localState->pending);
    EXPECT_EQ(conflict.localState->cached, theirs);
    EXPECT_TRUE(conflict.localState->pending->requiresResolution);
    EXPECT_EQ(runTask(store->load(scope)), conflict.localState);
    // While the edit waits for resolution, a run reports the stored conflict without any request.
    // The reset makes that visible in the log.
    server.reset();
    const ProfileSyncResult again = sync();
    EXPECT_EQ(again.kind, ProfileSyncResultKind::Conflict);
    EXPECT_TRUE(server.requests().isEmpty());

    runTask(store->requeueConflict(scope, QStringLiteral("op-2"), at(1'800'005'000)));
    const ProfileSyncResult resolved = sync();

    EXPECT_EQ(resolved.kind, ProfileSyncResultKind::Completed);
    ASSERT_TRUE(resolved.profile);
    EXPECT_EQ(resolved.profile->displayName, QStringLiteral("Mine"));
    EXPECT_EQ(resolved.profile->version, theirs.version + 1);
    EXPECT_FALSE(pendingRow());
}

// Replaces the queued edit while the first one is on its way. Confirming op-1 must not drop op-2,
// and op-2 has to move to the version op-1 produced, or it would be refused because of the user's
// own earlier edit.
TEST_F(ProfileSyncCoordinatorTest, AnEditQueuedDuringAPushIsRebasedOnTheConfirmedVersion)
{
    const UserProfile cached = cacheServerProfile();
    queue(QStringLiteral("op-1"), QStringLiteral("First"), cached.version);
    server.addFault(R"({"path":"/api/v1/profile","method":"PUT","headDelayMs":600})");

    auto running = coordinator->synchronize(scope);
    // Once the PUT is logged, the first edit has left the queue's hands, so the next queue() can
    // no longer change what is being pushed. The delay added above keeps the answer back
    // meanwhile, and qWaitFor keeps the event loop running.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !puts().isEmpty(); }, 10000));
    queue(QStringLiteral("op-2"), QStringLiteral("Second"), cached.version);
    const ProfileSyncResult first = runTask(std::move(running));

    EXPECT_EQ(first.kind, ProfileSyncResultKind::Completed);
    EXPECT_EQ(first.profile->displayName, QStringLiteral("First"));
    const std::optional<PendingAccountProfileUpdate> row = pendingRow();
    ASSERT_TRUE(row);
    EXPECT_EQ(row->operationId, QStringLiteral("op-2"));
    EXPECT_EQ(row->expectedVersion, first.profile->version);

    const ProfileSyncResult second = sync();
    EXPECT_EQ(second.kind, ProfileSyncResultKind::Completed);
    EXPECT_EQ(second.profile->displayName, QStringLiteral("Second"));
}

// Neither failure tells whether the edit conflicts, so both runs leave the cached profile, the
// expected version and the resolution flag as they were and only raise the attempt count, from 0
// to 2.
TEST_F(ProfileSyncCoordinatorTest, AFailedPushKeepsTheEditWithItsAttemptCounted)
{
    const UserProfile cached = cacheServerProfile();
    queue(QStringLiteral("op-1"), QStringLiteral("Ada"), cached.version);
    // The two PUT faults are used up in the order they were added: 403 for the first run, 409 for
    // the second. The GET fault waits for the read that follows the 409.
    server.addFault(R"({"path":"/api/v1/profile","method":"PUT","respond":{"status":403,"json":{"detail":"No."}}})");
    server.addFault(R"({"path":"/api/v1/profile","method":"PUT","respond":{"status":409}})");
    server.addFault(R"({"path":"/api/v1/profile","method":"GET","respond":{"status":503}})");

    EXPECT_THROW(sync(), ProfileForbidden);
    EXPECT_THROW(sync(), ProfileUnavailable); // the follow-up read after a 409 failed

    const std::optional<PendingAccountProfileUpdate> row = pendingRow();
    ASSERT_TRUE(row);
    EXPECT_EQ(row->attemptCount, 2);
    EXPECT_EQ(row->expectedVersion, cached.version);
    EXPECT_FALSE(row->requiresResolution);
    EXPECT_EQ(runTask(store->load(scope))->cached, cached);
}

// Without an identity provider the disabled twins; with one the client and
// the coordinator over the store.
TEST(ProfileRegistrationTest, RegistersTheEnginesOnlyWithAnAccountConfiguration)
{
    QTemporaryDir dir;
    for (const bool configured : {false, true}) {
        SCOPED_TRACE(configured);
        Registry registry;
        auto database = std::make_shared<PyrelloDatabase>(dir.filePath(QStringLiteral("pyrello.sqlite")));
        // Both rounds open the same file. The callback closes the database when the registry is
        // disposed, so the dispose() at the end of a round is awaited before the next round
        // starts.
        registry.value<PyrelloDatabase>(database, [](PyrelloDatabase &db) { return db.close(); });
        registry.value<AuthGateway>(std::make_shared<FakeAuthGateway>());
        const AuthConfiguration configuration =
            configured ? AuthConfiguration(QUrl(QStringLiteral("http://127.0.0.1:1/issuer")), QStringLiteral("pyrello"),
                                           QUrl(QStringLiteral("http://127.0.0.1:1/")))
                       : AuthConfiguration(std::nullopt, QString(), QUrl());

        registerProfile(registry, configuration);

        EXPECT_EQ(registry.get<ProfileApi>()->isConfigured(), configured);
        EXPECT_EQ(registry.get<ProfileSyncService>()->isConfigured(), configured);
        // The cast tells the real client from its disabled twin by type, where isConfigured() is
        // only what the object reports about itself.
        EXPECT_EQ(bool(std::dynamic_pointer_cast<HttpProfileApi>(registry.get<ProfileApi>())), configured);
        // The repository is there in both rounds, and a scope without data gives NoPending from
        // either service, so no server has to listen behind the configured URL.
        EXPECT_EQ(runTask(registry.get<UserProfileRepository>()->load(QStringLiteral("scope"))), std::nullopt);
        EXPECT_EQ(runTask(registry.get<ProfileSyncService>()->synchronize(QStringLiteral("scope"))).kind,
                  ProfileSyncResultKind::NoPending);
        runTask(registry.dispose());
    }
}

} // namespace
