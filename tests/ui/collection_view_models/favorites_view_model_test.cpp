/*
 * Exercises the favorites view model over real local stores, with a scripted sync service and a
 * fake sign-in gateway in most tests. A toggle shows its flag at once, is written and queued under
 * the active account scope, is mirrored in the default collection and then asks for a sync. Tests
 * drive this by running the returned tasks, changing the session, or holding and failing sync
 * passes, and then compare the visible state with the stored rows. The revocation tests depend on
 * order: a device is marked as revoked before the sign-out or change of owner that completes its
 * recovery.
 */
#include "ui/collection/view_models/favorites_view_model.h"

#include "view_model_test_support.h"

namespace {

class FavoritesViewModelTest : public ViewModelTest
{
protected:
    // Builds the view model on first use, so a test can set a session beforehand and have it in
    // place from the start. Stores that a test has already made are kept.
    FavoritesViewModel &viewModel()
    {
        if (!_viewModel) {
            if (!_favorites) {
                makeStores();
            }
            _viewModel = std::make_unique<FavoritesViewModel>(_favorites, _favoriteSync, accountScope(), _favorites,
                                                              _collections);
        }
        return *_viewModel;
    }

    void initialize()
    {
        runTask(viewModel().initialize());
        // Lets work begun by the initialization finish, so that the counts of sync passes which
        // tests take next are a stable baseline.
        settle();
    }

    QString scopeOf(const QString &subject) { return sessionOf(subject).accountScopeKey(); }

    QSet<QString> defaultCollectionRecipes() { return runTask(_collections->getRecipeIds(kDefaultRecipeCollectionId)); }

    // As a member of the derived fixture it is destroyed before the base fixture's members,
    // including the stores it works on.
    std::unique_ptr<FavoritesViewModel> _viewModel;
};

const QString r1 = QStringLiteral("recipe-1");

TEST_F(FavoritesViewModelTest, WithoutAccountsFavoritesAndTheDefaultCollectionWorkLocally)
{
    makeStores();
    FavoritesViewModel viewModel(_favorites, std::make_shared<DisabledFavoriteSyncService>(),
                                 coordinatorFor(std::make_shared<DisabledAuthGateway>()), _favorites, _collections);
    runTask(viewModel.initialize());
    EXPECT_EQ(viewModel.status(), FavoriteSyncStatus::Disabled);
    EXPECT_FALSE(viewModel.canSync());
    // With syncing disabled, the request must complete without throwing and leave the status at
    // Disabled.
    runTask(viewModel.syncNow());

    runTask(viewModel.toggle(r1));
    EXPECT_TRUE(viewModel.isFavorite(r1));
    EXPECT_EQ(defaultCollectionRecipes(), QSet<QString>{r1});
    const RecipeCollection family =
        runTask(_collections->createCollection(QStringLiteral("Family"), RecipeCollectionIcon::Family));
    runTask(_collections->setRecipeMembership(family.id, r1, true));

    // By now the recipe is in both the default collection and Family. Removing the favorite must
    // take it out of both, so the list of its collections ends up empty.
    runTask(viewModel.toggle(r1));
    EXPECT_FALSE(viewModel.isFavorite(r1));
    EXPECT_TRUE(runTask(_collections->getCollectionIdsForRecipe(r1)).isEmpty());
    EXPECT_EQ(viewModel.status(), FavoriteSyncStatus::Disabled);
}

TEST_F(FavoritesViewModelTest, TwoQuickTogglesShowEachFlagAtOnceAndStoreBothInOrder)
{
    initialize();
    const int passesBefore = _favoriteSync->runs;

    // The task starts running when it is called, so the flag is already visible before anything is
    // awaited. Awaiting the first toggle here would hide the overlap that the test is about.
    QCoro::Task<FavoriteToggleResult> first = viewModel().toggle(r1);
    EXPECT_TRUE(viewModel().isFavorite(r1));
    QCoro::Task<FavoriteToggleResult> second = viewModel().toggle(r1);
    EXPECT_FALSE(viewModel().isFavorite(r1));
    runTask(std::move(first));
    runTask(std::move(second));
    settle();

    EXPECT_FALSE(viewModel().isFavorite(r1));
    EXPECT_TRUE(runTask(_favorites->getFavoriteRecipeIds()).isEmpty());
    // Both operations stay queued in the order they were made, the 1 before the 0; the pair is not
    // cancelled out although the final flag equals the first one.
    EXPECT_EQ(favoriteQueue(QStringLiteral("anonymous")), (QStringList{r1 + ":1", r1 + ":0"}));
    EXPECT_TRUE(defaultCollectionRecipes().isEmpty());
    EXPECT_EQ(_favoriteSync->runs, passesBefore + 1); // only the last toggle syncs
}

TEST_F(FavoritesViewModelTest, AFailedWriteShowsThePreviousFlagAgain)
{
    initialize();
    _ids->blankNext(); // the write's operation id is refused

    // The refused write does not escape as an exception. It shows as the Failed status and the
    // restored flag.
    runTask(viewModel().toggle(r1));

    EXPECT_FALSE(viewModel().isFavorite(r1));
    EXPECT_EQ(viewModel().status(), FavoriteSyncStatus::Failed);
    EXPECT_TRUE(runTask(_favorites->getFavoriteRecipeIds()).isEmpty());
    // Just the one id was blanked, so this write goes through. It turns the flag on, which also
    // shows that the failed attempt left it off.
    runTask(viewModel().toggle(r1));
    EXPECT_TRUE(viewModel().isFavorite(r1));
}

TEST_F(FavoritesViewModelTest, ASignInWaitsForAWriteInFlightAndTakesItIntoTheAccount)
{
    initialize();
    const QString account = scopeOf(QStringLiteral("ada"));

    QCoro::Task<FavoriteToggleResult> toggle = viewModel().toggle(r1);
    // The session changes while the anonymous write is still unfinished. The write must land first
    // and then move to ada's scope along with its queued operation.
    _auth->setSession(sessionOf(QStringLiteral("ada")));
    runTask(std::move(toggle));
    // Waits for the collections store in particular, because the default collection is read
    // further down and must come from the account's scope.
    ASSERT_TRUE(settleUntil([&] { return _collections->activeAccountScope() == account; }));
    settle();

    EXPECT_EQ(_favorites->activeAccountScope(), account);
    EXPECT_EQ(viewModel().favoriteIds(), QSet<QString>{r1});
    EXPECT_EQ(favoriteQueue(account), QStringList{r1 + ":1"});
    EXPECT_TRUE(favoriteQueue(QStringLiteral("anonymous")).isEmpty());
    EXPECT_EQ(defaultCollectionRecipes(), QSet<QString>{r1});
    // Counted over all scopes: a second row would mean that the move to the account queued the
    // membership again instead of carrying it over.
    EXPECT_EQ(count("SELECT COUNT(*) FROM pending_recipe_collection_operations WHERE kind = 'setMembership'"), 1);
}

TEST_F(FavoritesViewModelTest, SignOutShowsNothingAndSigningInAgainShowsTheAccountsFavorites)
{
    _auth->setSession(sessionOf(QStringLiteral("ada")));
    initialize();
    EXPECT_EQ(viewModel().status(), FavoriteSyncStatus::Synchronized);
    runTask(viewModel().toggle(r1));

    // Signing out empties what is shown, but the stored favorites stay under ada's scope, which is
    // why they return without a new toggle.
    _auth->setSession(std::nullopt);
    ASSERT_TRUE(settleUntil([&] { return viewModel().status() == FavoriteSyncStatus::SignInRequired; }));
    EXPECT_TRUE(viewModel().favoriteIds().isEmpty());

    _auth->setSession(sessionOf(QStringLiteral("ada")));
    ASSERT_TRUE(settleUntil([&] { return viewModel().isFavorite(r1); }));
    ASSERT_TRUE(settleUntil([&] { return viewModel().status() == FavoriteSyncStatus::Synchronized; }));
}

TEST_F(FavoritesViewModelTest, SyncFailuresBecomeTheStatus)
{
    _auth->setSession(sessionOf(QStringLiteral("ada")));
    initialize();
    struct Case
    {
        std::exception_ptr failure;
        FavoriteSyncStatus status;
        bool canSync;
    };
    // The order matters. The revocation comes last because it blocks further syncs, and the null
    // entry after the failures shows that an ordinary failure is cleared by the next good pass.
    // SignInRequired from a failed pass still allows another sync, unlike the revocation.
    const Case cases[] = {
        {std::make_exception_ptr(FavoriteSyncUnauthenticated()), FavoriteSyncStatus::SignInRequired, true},
        {std::make_exception_ptr(FavoriteSyncForbidden(QStringLiteral("no"))), FavoriteSyncStatus::Forbidden, true},
        {std::make_exception_ptr(std::runtime_error("offline")), FavoriteSyncStatus::Failed, true},
        {std::make_exception_ptr(FavoriteSyncException(QStringLiteral("protocol"))), FavoriteSyncStatus::Failed, true},
        {nullptr, FavoriteSyncStatus::Synchronized, true},
        {std::make_exception_ptr(FavoriteSyncDeviceRevoked(QStringLiteral("gone"))),
         FavoriteSyncStatus::ReauthenticationRequired, false},
    };
    for (const Case &c : cases) {
        // A null entry queues nothing, so that pass succeeds. Each queued failure is used up by
        // the sync right after it.
        if (c.failure) {
            _favoriteSync->failures.push_back(c.failure);
        }
        runTask(viewModel().syncNow());
        EXPECT_EQ(viewModel().status(), c.status);
        EXPECT_EQ(viewModel().canSync(), c.canSync);
    }
    const int passes = _favoriteSync->runs;
    // The status alone would not reveal an extra pass, so the run counter is compared.
    runTask(viewModel().syncNow()); // blocked while the revocation is pending
    EXPECT_EQ(_favoriteSync->runs, passes);
}

TEST_F(FavoritesViewModelTest, ASyncAskedForDuringASyncRunsExactlyOneMorePass)
{
    _auth->setSession(sessionOf(QStringLiteral("ada")));
    initialize();
    const int before = _favoriteSync->runs;
    // Holds the first pass open so that the next two requests arrive while it is still running.
    _favoriteSync->gate.close();

    QCoro::Task<> running = viewModel().syncNow();
    EXPECT_EQ(viewModel().status(), FavoriteSyncStatus::Synchronizing);
    QCoro::Task<> again = viewModel().syncNow();
    QCoro::Task<> andAgain = viewModel().syncNow();
    _favoriteSync->gate.open();
    runTask(std::move(running));
    runTask(std::move(again));
    runTask(std::move(andAgain));

    // Three requests make two passes: the one that was held, and a single follow-up shared by the
    // two requests made during it.
    EXPECT_EQ(_favoriteSync->runs, before + 2);
    EXPECT_EQ(viewModel().status(), FavoriteSyncStatus::Synchronized);
}

TEST_F(FavoritesViewModelTest, ARevokedInstallationGetsANewIdentityOnSignOutAndSyncsAfterTheNextSignIn)
{
    const AuthSession ada = sessionOf(QStringLiteral("ada"));
    _auth->setSession(ada);
    initialize();
    const QString revokedDevice = runTask(_favorites->getOrCreateDeviceIdForAccountScope(ada.accountScopeKey()));
    // Here the revocation is discovered through a failing sync, not prepared by the caller as in
    // the next test.
    _favoriteSync->failures.push_back(std::make_exception_ptr(FavoriteSyncDeviceRevoked(QStringLiteral("gone"))));
    runTask(viewModel().syncNow());
    ASSERT_FALSE(viewModel().canSync());

    // The settings screen signs the user out, then completes the recovery.
    _auth->setSession(std::nullopt);
    runTask(viewModel().completeCurrentDeviceRevocationAfterSignOut());
    EXPECT_EQ(viewModel().status(), FavoriteSyncStatus::SignInRequired);
    // The new identity is already stored under ada's scope while she is signed out, so her next
    // sign-in starts with it.
    EXPECT_NE(runTask(_favorites->getOrCreateDeviceIdForAccountScope(ada.accountScopeKey())), revokedDevice);
    EXPECT_FALSE(viewModel().canSync()); // until the next sign-in

    const int passes = _favoriteSync->runs;
    _auth->setSession(ada);
    ASSERT_TRUE(settleUntil([&] { return viewModel().status() == FavoriteSyncStatus::Synchronized; }));
    EXPECT_TRUE(viewModel().canSync());
    // The sign-in starts the sync by itself, and exactly once; the test does not call syncNow
    // again.
    EXPECT_EQ(_favoriteSync->runs, passes + 1);
}

TEST_F(FavoritesViewModelTest, RevocationStepsNeedTheirPreconditions)
{
    const AuthSession ada = sessionOf(QStringLiteral("ada"));
    _auth->setSession(ada);
    initialize();
    const QString device = runTask(_favorites->getOrCreateDeviceIdForAccountScope(ada.accountScopeKey()));

    // Neither condition for this step holds: no revocation is pending and ada is still signed in.
    // It must throw and leave the device id as it was, which is checked after the second attempt.
    expectThrows<DeviceReauthenticationRecoveryFailed>(viewModel().completeCurrentDeviceRevocationAfterSignOut());
    // The revoked owner is still the signed-in account.
    expectThrows<DeviceReauthenticationRecoveryFailed>(viewModel().completeCurrentDeviceRevocationAfterOwnerSwitch(ada));
    EXPECT_EQ(runTask(_favorites->getOrCreateDeviceIdForAccountScope(ada.accountScopeKey())), device);

    runTask(viewModel().prepareCurrentDeviceRevocationForAccount(ada));
    EXPECT_EQ(viewModel().status(), FavoriteSyncStatus::ReauthenticationRequired);
    EXPECT_FALSE(viewModel().canSync());
    // Cancelling lifts the block but runs no sync, so the status goes back to Idle and not to
    // Synchronized.
    viewModel().cancelPreparedCurrentDeviceRevocation();
    EXPECT_EQ(viewModel().status(), FavoriteSyncStatus::Idle);
    EXPECT_TRUE(viewModel().canSync());

    // Revoked while another account took over: the old owner gets a new identity.
    runTask(viewModel().prepareCurrentDeviceRevocationForAccount(ada));
    // Confirming comes after preparing and before the change of owner, so the revocation is
    // already settled for ada when bob's session arrives.
    viewModel().confirmCurrentDeviceRemoteRevocation();
    _auth->setSession(sessionOf(QStringLiteral("bob")));
    settle();
    runTask(viewModel().completeCurrentDeviceRevocationAfterOwnerSwitch(ada));
    // Bob is signed in already, so syncing is allowed at once. After a plain sign-out it stays
    // blocked until somebody signs in.
    EXPECT_TRUE(viewModel().canSync());
    EXPECT_NE(runTask(_favorites->getOrCreateDeviceIdForAccountScope(ada.accountScopeKey())), device);
}

TEST_F(FavoritesViewModelTest, RestartingTwentyTimesKeepsOnePendingMembershipPerFavorite)
{
    QStringList recipes;
    for (int i = 0; i < 30; ++i) {
        recipes << QStringLiteral("recipe-%1").arg(i);
    }
    // With syncing disabled nothing is sent, so queued operations pile up and any duplicate stays
    // visible in the final counts.
    auto disabledSync = std::make_shared<DisabledFavoriteSyncService>();
    auto disabledAuth = std::make_shared<DisabledAuthGateway>();
    // Twenty-one starts are the first one plus twenty restarts. Each builds new stores, a new
    // coordinator and a new view model over the same data, and initializing them must not queue
    // memberships that are already pending.
    for (int start = 0; start < 21; ++start) {
        makeStores();
        FavoritesViewModel viewModel(_favorites, disabledSync, coordinatorFor(disabledAuth), _favorites, _collections);
        runTask(viewModel.initialize());
        // The 30 toggles happen in the first start only, so any further operation would have to
        // come from a restart.
        if (start == 0) {
            for (const QString &recipe : recipes) {
                runTask(viewModel.toggle(recipe));
            }
        }
        viewModel.dispose();
    }

    const SqlRows perRecipe = rows("SELECT recipe_id, COUNT(*) AS n FROM pending_recipe_collection_operations "
                                   "WHERE kind = 'setMembership' GROUP BY recipe_id");
    // One group per recipe gives 30 rows, and a count of 1 in each rules out duplicates. The total
    // below is 31 because it also includes the operation for the default collection itself.
    EXPECT_EQ(perRecipe.size(), 30u);
    for (const SqlRow &row : perRecipe) {
        EXPECT_EQ(row.integer(u"n"), 1) << row.text(u"recipe_id").toStdString();
    }
    EXPECT_EQ(count("SELECT COUNT(*) FROM pending_recipe_collection_operations"), 31); // and the default's upsert
    EXPECT_EQ(defaultCollectionRecipes().size(), 30);
}

} // namespace
