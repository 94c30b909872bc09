// The profile's step of every sync pass over fakes: what it sends, whether it
// reads the server's profile, when it tells the card, and that a failure goes
// on to the pass.
#include "data/services/profile/profile_errors.h"
#include "data/services/profile/profile_sync_step.h"

#include "support/fake_auth_gateway.h"
#include "support/fake_profile_services.h"
#include "support/task_helpers.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

const AuthSession ann{QStringLiteral("https://id.example/"), QStringLiteral("ann"), std::nullopt, std::nullopt};

// Derives updatedAt from the version, so a higher version is also a later moment: version 5 gives
// 1,800,000,005 seconds since the epoch.
UserProfile profileNamed(const char *name, qint64 version)
{
    return UserProfile{QString::fromUtf8(name), QStringLiteral("en"), MeasurementSystem::Metric, version,
                       QDateTime::fromSecsSinceEpoch(1'800'000'000 + version, Qt::UTC)};
}

// Runs one step per table row with new fakes each time, so no count carries over from one row to
// the next.
TEST(ProfileSyncStep, SendsTheQueuedEditThenReadsTheServersProfileUnlessItMetAConflict)
{
    enum class Sync { Accepts, Conflicts, Fails };
    // pushes counts runs of the sync service, not requests, so it is 1 even with nothing queued:
    // the step leaves it to the service to find that out. told says whether synchronized is
    // emitted, and cachedAfter is the display name left in the store.
    struct Case
    {
        const char *name;
        bool signedIn;
        bool configured;
        bool queued;
        Sync sync;
        int pushes;
        int reads;
        bool told;
        const char *cachedAfter;
    };
    const Case cases[] = {
        {"a queued edit", true, true, true, Sync::Accepts, 1, 1, true, "Server"},
        {"nothing queued", true, true, false, Sync::Accepts, 1, 1, true, "Server"},
        {"a conflict", true, true, true, Sync::Conflicts, 1, 0, true, "Other device"},
        {"an unreachable server", true, true, true, Sync::Fails, 1, 0, false, "Cached"},
        {"signed out", false, true, true, Sync::Accepts, 0, 0, false, "Cached"},
        {"a build without accounts", true, false, true, Sync::Accepts, 0, 0, false, "Cached"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Taken from the session so that it matches the key the step works with. The signed-out
        // row uses it too, to show that the cached profile is left alone.
        const QString scope = ann.accountScopeKey();
        auto store = std::make_shared<FakeUserProfileRepository>();
        store->states[scope].cached = profileNamed("Cached", 1);
        if (c.queued) {
            store->states[scope].pending =
                PendingUserProfileUpdate{QStringLiteral("op-1"), QStringLiteral("Mine"), QStringLiteral("en"),
                                         MeasurementSystem::Metric, 1, false};
        }
        auto api = std::make_shared<FakeProfileApi>();
        api->configured = c.configured;
        api->serverProfile = profileNamed("Server", 5);
        auto sync = std::make_shared<FakeProfileSyncService>(store);
        if (c.sync == Sync::Conflicts) {
            // The conflict leaves this profile in the cache. A read after it would replace the
            // name with "Server", so the row would notice it.
            sync->conflictWith = profileNamed("Other device", 3);
        } else if (c.sync == Sync::Fails) {
            sync->failure = std::make_exception_ptr(ProfileUnavailable(QStringLiteral("Down."), 503));
        }
        auto gateway = std::make_shared<FakeAuthGateway>();
        gateway->setSession(c.signedIn ? std::optional(ann) : std::nullopt);
        ProfileSyncStep step(store, api, sync, gateway);
        // Both listeners are connected before the run, because a signal emitted earlier would be
        // missed.
        QSignalSpy told(&step, &ProfileSyncStep::synchronized);
        QList<Failure> toldFailed;
        QObject::connect(&step, &ProfileSyncStep::syncFailed,
                         [&](const QString &, const Failure &failure) { toldFailed << failure; });

        // A failure goes two ways: syncFailed carries it as a Failure of kind Unreachable, and the
        // task still throws the ProfileUnavailable, so the caller of syncNow() learns of it as
        // well.
        if (c.sync == Sync::Fails) {
            EXPECT_EQ(expectThrows<ProfileUnavailable>(step.syncNow()).kind(), SyncErrorKind::Unavailable);
            ASSERT_EQ(toldFailed.size(), 1);
            EXPECT_EQ(toldFailed.at(0).kind, FailureKind::Unreachable);
        } else {
            runTask(step.syncNow());
            EXPECT_EQ(toldFailed.size(), 0);
        }

        EXPECT_EQ(sync->runs.size(), c.pushes);
        EXPECT_EQ(api->gets, c.reads);
        EXPECT_EQ(told.size(), c.told ? 1 : 0);
        // "Cached" here means that the step wrote nothing, as after a failure, when signed out or
        // without accounts.
        EXPECT_EQ(store->states.value(scope).cached.displayName, QString::fromUtf8(c.cachedAfter));
    }
}

} // namespace
