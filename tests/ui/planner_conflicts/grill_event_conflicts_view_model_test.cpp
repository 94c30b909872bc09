/*
 * Checks the conflicts view model without clicks, then the wiring that decides whether the planner
 * gets one at all. The fixture loads two conflicts from a fake repository. Its tests resolve them
 * and compare the result with what the repository and the lifecycle recorded: a choice is stored
 * first, and a sync is tried only after that. A gate in the repository can hold a resolution open
 * so that the state in between can be seen. The registration test builds a registry with and
 * without an account configuration and follows it up to the section's visibility.
 */
#include "core/registry.h"
#include "data/repositories/grill_event_progress_repository.h"
#include "data/services/account_scope/account_scope_coordinator.h"
#include "data/services/sync/grill_event_sync_lifecycle_registration.h"
#include "support/fake_auth_gateway.h"
#include "ui/planner/planner_registration.h"
#include "support/task_helpers.h"
#include "ui/planner/view_models/grill_event_conflicts_view_model.h"
#include "ui/planner/widgets/grill_event_conflicts_section.h"

#include "fake_grill_event_sync.h"

#include <QSignalSpy>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

using Result = GrillEventConflictResolutionResult;
using Choice = GrillEventConflictChoice;
using Sync = FakeGrillEventSyncLifecycle::Sync;

// Keeps `conflict` locally and stores the result in `result` once it comes.
QCoro::Task<> resolveInto(GrillEventConflictsViewModel *model, GrillEventConflict conflict,
                          std::optional<Result> *result)
{
    *result = co_await model->resolve(std::move(conflict), Choice::KeepLocal);
}

// Starts each test with a model that has already loaded e1 at index 0 and e2 at index 1; the tests
// rely on that order.
class GrillEventConflictsViewModelTest : public ::testing::Test
{
protected:
    GrillEventConflictsViewModelTest()
    {
        // Set before load(), which delivers this list at once and leaves the model ready.
        repository->conflicts = {conflictOf(QStringLiteral("e1"), QStringLiteral("Ribs night")),
                                            conflictOf(QStringLiteral("e2"), QStringLiteral("Garden party"))};
        model.load();
    }

    std::shared_ptr<FakeGrillEventSyncRepository> repository = std::make_shared<FakeGrillEventSyncRepository>();
    std::shared_ptr<FakeGrillEventSyncLifecycle> lifecycle = std::make_shared<FakeGrillEventSyncLifecycle>();
    // Declared after the two fakes because its initializer uses them, and members are built in
    // declaration order.
    GrillEventConflictsViewModel model{repository, lifecycle};
};

TEST_F(GrillEventConflictsViewModelTest, ResolveReportsHowFarTheChoiceGot)
{
    // One row sets up the fakes, names the choice and states the expected result together with the
    // number of sync attempts.
    struct Case
    {
        // Shown through the trace when a check in the loop fails, as the rows share the same
        // lines.
        const char *name;
        bool storeFails;
        bool canSync;
        Sync sync;
        Choice choice;
        Result expected;
        // Counts calls to the lifecycle, not successes: a sync that fails or runs nothing still
        // counts as 1.
        int syncs;
    };
    // Failed is kept for a choice that was not stored. Once it is stored, a sync that is
    // impossible, fails or runs nothing gives SavedForRetry, and only a successful one gives
    // Synchronized. In the first row a sync would be possible, but the store fails first, so the
    // count stays 0.
    const Case cases[] = {
        {"the store fails", true, true, Sync::Succeeds, Choice::KeepLocal, Result::Failed, 0},
        {"nothing can sync", false, false, Sync::Succeeds, Choice::KeepLocal, Result::SavedForRetry, 0},
        {"the sync fails", false, true, Sync::Fails, Choice::UseRemote, Result::SavedForRetry, 1},
        {"no sync ran", false, true, Sync::RunsNothing, Choice::KeepLocal, Result::SavedForRetry, 1},
        {"the sync succeeds, local", false, true, Sync::Succeeds, Choice::KeepLocal, Result::Synchronized, 1},
        {"the sync succeeds, remote", false, true, Sync::Succeeds, Choice::UseRemote, Result::Synchronized, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        repository->failResolution = c.storeFails;
        // The fakes and the model live through all rows, so the records are cleared or the counts
        // would add up.
        repository->resolutions.clear();
        lifecycle->syncPossible = c.canSync;
        lifecycle->sync = c.sync;
        lifecycle->syncs = 0;

        const Result result = runTask(model.resolve(model.conflicts()[1], c.choice));

        EXPECT_EQ(result, c.expected);
        // The store is asked exactly once in each row, and it records the request even when it
        // then fails.
        EXPECT_EQ(repository->resolutions,
                  QStringList{(c.choice == Choice::KeepLocal ? QStringLiteral("local:") : QStringLiteral("remote:"))
                               + QStringLiteral("e2")});
        EXPECT_EQ(lifecycle->syncs, c.syncs);
        // The marker must be cleared on failure too, or the next row's resolve would be refused.
        EXPECT_FALSE(model.resolvingEventId().has_value());
    }
}

TEST_F(GrillEventConflictsViewModelTest, AVanishedConflictFailsWithoutTouchingTheStore)
{
    // A copy, because the delivery on the next line replaces the list it comes from.
    const GrillEventConflict vanished = model.conflicts()[0];
    repository->deliver({model.conflicts()[1]});

    // The model checks the conflict against its current list first, so a dialog still holding an
    // old one cannot write a choice for it.
    EXPECT_EQ(runTask(model.resolve(vanished, Choice::KeepLocal)), Result::Failed);

    EXPECT_TRUE(repository->resolutions.isEmpty());
    EXPECT_EQ(lifecycle->syncs, 0);
}

TEST_F(GrillEventConflictsViewModelTest, OneResolutionAtATime)
{
    repository->gate.close();
    // Created after the fixture has loaded, so signals from loading are not counted.
    QSignalSpy changes(&model, &GrillEventConflictsViewModel::changed);
    std::optional<Result> first;
    // The coroutine starts at once and runs up to the closed gate before this call returns, so the
    // resolving state can be checked without spinning the event loop. The task is kept in a
    // variable while it is suspended.
    auto running = resolveInto(&model, model.conflicts()[0], &first);

    EXPECT_EQ(model.resolvingEventId(), QStringLiteral("e1"));
    EXPECT_TRUE(model.isResolving(model.conflicts()[0]));
    EXPECT_FALSE(model.isResolving(model.conflicts()[1]));
    // A second choice is turned down at once rather than queued, and the next check shows that it
    // never reached the store.
    EXPECT_EQ(runTask(model.resolve(model.conflicts()[1], Choice::UseRemote)), Result::Failed);
    EXPECT_EQ(repository->resolutions, QStringList{QStringLiteral("local:e1")});

    repository->gate.open();
    spinEventLoop();
    EXPECT_EQ(first, Result::Synchronized);
    EXPECT_FALSE(model.resolvingEventId().has_value());
    // The refused second call adds no signal of its own, so the count covers only the first
    // resolution.
    EXPECT_EQ(changes.count(), 2); // set, then cleared
}

TEST_F(GrillEventConflictsViewModelTest, AFailedStreamKeepsTheListUntilTheNextOne)
{
    ASSERT_EQ(model.state(), LoadState::Ready);
    repository->fail(std::make_exception_ptr(StateError(QStringLiteral("read failed"))));
    EXPECT_EQ(model.state(), LoadState::Failed);
    EXPECT_EQ(model.failure(), (Failure{FailureKind::State, QStringLiteral("read failed")}));
    // The last good list stays readable beside the failure; both conflicts from the fixture are
    // still there.
    EXPECT_EQ(model.conflicts().size(), 2u);

    // The failed watch is still usable: a new list, even an empty one, replaces the old one and
    // clears the failure.
    repository->deliver({});
    EXPECT_EQ(model.state(), LoadState::Ready);
    EXPECT_EQ(model.failure(), std::nullopt);
    EXPECT_TRUE(model.conflicts().empty());
}

// Takes each scope change and does nothing with it, which is enough for a registry that needs such
// a repository.
class IgnoredProgressScopes final : public AccountScopedGrillEventProgressRepository
{
public:
    void activateAccountScope(std::optional<QString>) override {}
};

// Without an account configuration the planner takes no lifecycle, so the hub
// gets no view model and the section never shows, not even while loading.
TEST(GrillEventConflictsRegistration, NoAccountConfigurationMeansNoSection)
{
    for (const bool configured : {false, true}) {
        SCOPED_TRACE(configured ? "configured" : "not configured");
        Registry registry;
        auto repository = std::make_shared<FakeGrillEventSyncRepository>();
        repository->deliverAtOnce = false; // stays loading
        registry.value<GrillEventSyncRepository>(repository);
        std::shared_ptr<AuthGateway> auth;
        if (configured) {
            auth = std::make_shared<FakeAuthGateway>();
        } else {
            auth = std::make_shared<DisabledAuthGateway>();
        }
        registry.value<AuthGateway>(auth);
        // Shares the same gateway as the registry and has no stores to switch.
        registry.value(
            std::make_shared<AccountScopeCoordinator>(auth, std::vector<std::shared_ptr<AccountScopedStore>>{}));
        registry.value<AccountScopedGrillEventProgressRepository>(std::make_shared<IgnoredProgressScopes>());
        registerGrillEventSyncLifecycle(registry); // over the disabled engine: it can never sync
        QWidget page;
        auto *layout = new QVBoxLayout(&page);

        // The page becomes the parent of the model if one is created; otherwise the section below
        // is given a null model.
        GrillEventConflictsViewModel *model = createGrillEventConflictsViewModel(
            registry.find<GrillEventSyncRepository>(), plannerSyncLifecycle(registry), &page);
        auto *section = new GrillEventConflictsSection(model, &page);
        layout->addWidget(section);
        page.show();

        EXPECT_EQ(model != nullptr, configured);
        // Without a configuration the repository is not even watched. With one, creating the model
        // already starts the watch.
        EXPECT_EQ(repository->watches, configured ? 1 : 0);
        EXPECT_EQ(section->isVisible(), configured);
        if (configured) {
            // The section depends on the lifecycle being there, not on its ability to sync: here
            // it is shown although canSync is false and syncNow gives no result.
            EXPECT_FALSE(registry.get<GrillEventSyncLifecycle>()->canSync());
            EXPECT_FALSE(runTask(registry.get<GrillEventSyncLifecycle>()->syncNow()).has_value());
        }
        // Each pass has its own registry, which is disposed of while the page and its model still
        // exist.
        runTask(registry.dispose());
    }
}

} // namespace
