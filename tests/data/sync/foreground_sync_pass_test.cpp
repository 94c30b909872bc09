/*
 * Runs runForegroundSyncPass over steps that record their names, and checks which steps ran and in
 * what order. RecordedSteps builds the step functions, which point back to it, so it has to
 * outlive the pass.
 */
#include "data/services/sync/foreground_sync_pass.h"

#include "support/task_helpers.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

// Steps that write their names into `journal`; the one named `failing` throws.
struct RecordedSteps
{
    QStringList journal;
    bool canSync = true;
    QString failing;

    std::function<QCoro::Task<>()> step(QString name)
    {
        return [this, name]() -> QCoro::Task<> {
            // Recorded before the throw, so the step that fails is the last name in the journal.
            journal.append(name);
            if (name == failing) {
                throw std::runtime_error("offline");
            }
            co_return;
        };
    }

    ForegroundSyncSteps steps()
    {
        ForegroundSyncSteps steps;
        steps.syncFavorites = step(QStringLiteral("favorites"));
        // Reads the flag when the pass asks, not when the steps are built.
        steps.canSync = [this] { return canSync; };
        steps.syncCollections = step(QStringLiteral("collections"));
        steps.syncProfile = step(QStringLiteral("profile"));
        steps.syncGrillEvents = step(QStringLiteral("grill events"));
        return steps;
    }
};

} // namespace

TEST(ForegroundSyncPass, RunsFavoritesThenCollectionsThenTheProfileThenGrillEvents)
{
    RecordedSteps recorded;
    runTask(runForegroundSyncPass(recorded.steps()));
    EXPECT_EQ(recorded.journal, (QStringList{"favorites", "collections", "profile", "grill events"}));
}

TEST(ForegroundSyncPass, StopsAfterFavoritesWhenSyncCannotGoOn)
{
    RecordedSteps recorded;
    recorded.canSync = false;
    runTask(runForegroundSyncPass(recorded.steps()));
    // The flag was false from the start and favorites still ran, so the question is asked after
    // that step.
    EXPECT_EQ(recorded.journal, QStringList{"favorites"});
}

TEST(ForegroundSyncPass, AFailureEndsThePassAndReachesTheCaller)
{
    RecordedSteps recorded;
    recorded.failing = QStringLiteral("collections");
    expectThrows<std::runtime_error>(runForegroundSyncPass(recorded.steps()));
    // The profile and grill events steps are missing because the exception from collections ended
    // the pass.
    EXPECT_EQ(recorded.journal, (QStringList{"favorites", "collections"}));
}

TEST(ForegroundSyncPass, WithoutGrillEventSyncEndsAfterTheProfile)
{
    RecordedSteps recorded;
    ForegroundSyncSteps steps = recorded.steps();
    // An empty function marks the step as absent; the pass has to test for it before calling.
    steps.syncGrillEvents = {};
    runTask(runForegroundSyncPass(std::move(steps)));
    EXPECT_EQ(recorded.journal, (QStringList{"favorites", "collections", "profile"}));
}
