// The profile card's view model over the real store, client and sync engine:
// an edit made while the server is unreachable waits on this device and
// arrives with the next sync.
#include "profile_fixture.h"
#include "profile_server_fixture.h"

#include "core/clock.h"
#include "data/services/profile/profile_sync_coordinator.h"
#include "ui/settings/view_models/profile_view_model.h"

#include <gtest/gtest.h>

namespace {

class ProfileOfflineEditTest : public ProfileStoreTest
{
protected:
    void SetUp() override
    {
        ProfileStoreTest::SetUp();
        server.addToken(QStringLiteral("alice-token"), QStringLiteral("alice"),
                        {QStringLiteral("profile:read"), QStringLiteral("profile:write")});
        gateway->setAccessToken(QStringLiteral("alice-token"));
        gateway->setSession(alice);
        api = std::make_shared<HttpProfileApi>(
            server.baseUrl(), *gateway,
            std::make_unique<NetworkModuleSyncTransport>(QStringLiteral(PYRELLO_NETWORK_MODULE)));
        sync = std::make_shared<ProfileSyncCoordinator>(store, api);
        model = std::make_unique<ProfileViewModel>(ProfileViewModelDependencies{
            store, api, sync, gateway, std::make_shared<SystemClock>(), std::make_shared<RandomUuidSource>()});
    }

    void TearDown() override
    {
        model->dispose();
        model.reset();
        runTask(sync->dispose());
        ProfileStoreTest::TearDown();
    }

    const AuthSession alice{QStringLiteral("https://id.example/"), QStringLiteral("alice"), std::nullopt,
                            std::nullopt};
    SyncTestServer server;
    std::shared_ptr<FakeAuthGateway> gateway = std::make_shared<FakeAuthGateway>();
    std::shared_ptr<HttpProfileApi> api;
    std::shared_ptr<ProfileSyncCoordinator> sync;
    std::unique_ptr<ProfileViewModel> model;
};

TEST_F(ProfileOfflineEditTest, AnEditMadeOfflineIsQueuedAndArrivesWithTheNextSync)
{
    // Signed in once while online: the server's profile is cached.
    runTask(store->saveRemote(alice.accountScopeKey(), runTask(api->getProfile())));
    // Then the server is unreachable for the card's refresh and its push.
    server.addFault(
        R"({"method":"*","path":"/api/v1/profile","times":2,"respond":{"status":503,"json":{"detail":"Down."}}})");

    runTask(model->initialize());
    EXPECT_EQ(model->status(), ProfileStatus::Offline);
    ASSERT_TRUE(model->canSave());

    runTask(model->saveDisplayName(QStringLiteral("Weekend pitmaster")));
    EXPECT_EQ(model->status(), ProfileStatus::Queued);
    EXPECT_EQ(model->profile()->displayName, QStringLiteral("Weekend pitmaster"));

    // The next sync (the background run's profile step) sends the queued edit.
    EXPECT_EQ(runTask(sync->synchronize(alice.accountScopeKey())).kind, ProfileSyncResultKind::Completed);
    EXPECT_EQ(runTask(api->getProfile()).displayName, QStringLiteral("Weekend pitmaster"));

    runTask(model->retry());
    EXPECT_EQ(model->status(), ProfileStatus::Ready);
    EXPECT_FALSE(model->hasPendingUpdate());
    EXPECT_EQ(model->profile()->displayName, QStringLiteral("Weekend pitmaster"));
}

} // namespace
