// The profile card's view model over the real store, client and sync engine:
// an edit made while the server is unreachable waits on this device and
// arrives with the next sync.
#include "profile_fixture.h"
#include "profile_server_fixture.h"

#include "core/clock.h"
#include "data/services/profile/profile_sync_coordinator.h"
#include "data/services/profile/profile_sync_step.h"
#include "data/services/sync/foreground_sync_pass.h"
#include "ui/settings/view_models/profile_view_model.h"

#include <QTest>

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
        passes = std::make_shared<ProfileSyncStep>(store, api, sync, gateway);
        model = std::make_unique<ProfileViewModel>(ProfileViewModelDependencies{
            store, api, sync, gateway, std::make_shared<SystemClock>(), std::make_shared<RandomUuidSource>(), passes});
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
    std::shared_ptr<ProfileSyncStep> passes;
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

// The profile's step of the sync pass that runs on each return to the window
// and every 900 s: the card need not be opened again for an edit to go out or
// for a name given on another device to come in.
TEST_F(ProfileOfflineEditTest, TheNextSyncPassSendsTheQueuedEditAndBringsTheNameAnotherDeviceGave)
{
    runTask(store->saveRemote(alice.accountScopeKey(), runTask(api->getProfile())));
    server.addFault(
        R"({"method":"*","path":"/api/v1/profile","times":2,"respond":{"status":503,"json":{"detail":"Down."}}})");
    runTask(model->initialize());
    runTask(model->saveDisplayName(QStringLiteral("Weekend pitmaster")));
    ASSERT_EQ(model->status(), ProfileStatus::Queued);

    // The server is back for the next pass.
    runTask(passes->syncNow());
    EXPECT_TRUE(QTest::qWaitFor([this] { return model->status() == ProfileStatus::Ready; }, 5000));
    EXPECT_FALSE(model->hasPendingUpdate());
    EXPECT_EQ(model->profile()->displayName, QStringLiteral("Weekend pitmaster"));
    const UserProfile sent = runTask(api->getProfile());
    EXPECT_EQ(sent.displayName, QStringLiteral("Weekend pitmaster"));

    // Another device renames the account; this card shows it after the next pass.
    const quint64 revision = model->profileRevision();
    runTask(api->updateProfile(QStringLiteral("Pit boss"), sent.version, sent.locale, sent.measurementSystem));
    runTask(passes->syncNow());
    EXPECT_TRUE(QTest::qWaitFor(
        [this] { return model->profile() && model->profile()->displayName == QStringLiteral("Pit boss"); }, 5000));
    EXPECT_EQ(model->status(), ProfileStatus::Ready);
    EXPECT_NE(model->profileRevision(), revision);
}

// A pass whose profile step the server refuses ends there, as a failure of
// another area ends it: its caller hears the failure's kind, the grill events
// wait for the next pass, and the card shows what it calls for.
TEST_F(ProfileOfflineEditTest, AProfileStepTheServerRefusesEndsThePassWithItsKindAndTheCardShowsIt)
{
    struct Case
    {
        int status;
        SyncErrorKind kind;
        ProfileStatus shown;
        FailureKind shownFailure;
    };
    const Case cases[] = {
        {401, SyncErrorKind::Unauthenticated, ProfileStatus::Failed, FailureKind::Unauthenticated},
        {503, SyncErrorKind::Unavailable, ProfileStatus::Offline, FailureKind::Unreachable},
    };
    runTask(store->saveRemote(alice.accountScopeKey(), runTask(api->getProfile())));
    runTask(model->initialize());
    ASSERT_EQ(model->status(), ProfileStatus::Ready);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.status);
        const QString fault = QStringLiteral(R"({"method":"GET","path":"/api/v1/profile","respond":{"status":%1}})");
        server.addFault(fault.arg(c.status).toUtf8());
        QStringList ran;
        const auto area = [&ran](const char *name) {
            return [&ran, name]() -> QCoro::Task<> {
                ran << QString::fromLatin1(name);
                co_return;
            };
        };
        ForegroundSyncSteps steps{.syncFavorites = area("favorites"),
                                  .canSync = [] { return true; },
                                  .syncCollections = area("collections"),
                                  .syncProfile = [this] { return passes->syncNow(); },
                                  .syncGrillEvents = area("grill events")};

        const SyncException failure = expectThrows<SyncException>(runForegroundSyncPass(steps));

        EXPECT_EQ(failure.kind(), c.kind);
        EXPECT_EQ(failure.statusCode(), c.status);
        EXPECT_EQ(ran, (QStringList{"favorites", "collections"}));
        EXPECT_EQ(model->status(), c.shown);
        ASSERT_TRUE(model->failure().has_value());
        EXPECT_EQ(model->failure()->kind, c.shownFailure);

        // The server answers again: the card comes back to rest.
        runTask(model->retry());
        ASSERT_EQ(model->status(), ProfileStatus::Ready);
    }
}

} // namespace
