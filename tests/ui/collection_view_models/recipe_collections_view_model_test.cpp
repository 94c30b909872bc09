/*
 * Tests the recipe collections view model over real SQLite stores, with sign-in and sync faked.
 * Each test drives the model's coroutines to their end with runTask and then gives the watched
 * queries time to deliver, through settle() or settleUntil(), before it reads a list. The fixture
 * builds its model on first use, so a test that wants to start signed in or without sync sets up
 * the fakes first. Stores, coordinator and fakes are shared with the model, so a test can also
 * change them from outside and watch the model follow.
 */
#include "ui/collection/view_models/recipe_collections_view_model.h"

#include "core/errors.h"
#include "ui/collection/view_models/favorites_view_model.h"
#include "view_model_test_support.h"

namespace {

class RecipeCollectionsViewModelTest : public ViewModelTest
{
protected:
    // The stores come first because the coordinator takes the current store pointers when it is
    // made. Calling makeStores() again after this point would leave the model on the old stores
    // while the fixture's pointers named new ones.
    RecipeCollectionsViewModel &viewModel()
    {
        if (!_viewModel) {
            makeStores();
            _viewModel = std::make_unique<RecipeCollectionsViewModel>(_collections, accountScope(), _collectionSync);
        }
        return *_viewModel;
    }

    void initialize()
    {
        runTask(viewModel().initialize());
        settle();
    }

    // Flattens each collection to "name:count", so one comparison covers names, counts and order;
    // a default collection with one recipe reads "Kedvencek:1".
    QStringList listed()
    {
        QStringList names;
        for (const RecipeCollection &collection : viewModel().collections()) {
            names << QStringLiteral("%1:%2").arg(collection.name).arg(collection.recipeCount);
        }
        return names;
    }

    // Null until viewModel() is first called. As a member of the derived fixture it is destroyed
    // before the stores, coordinator and fakes of the base.
    std::unique_ptr<RecipeCollectionsViewModel> _viewModel;
};

TEST_F(RecipeCollectionsViewModelTest, StartsOnTheDefaultCollectionAndCreatesWithAFirstRecipe)
{
    makeStores();
    // This local hides the fixture's viewModel(), because the test needs the disabled gateway and
    // the disabled sync service in place of the fakes.
    RecipeCollectionsViewModel viewModel(_collections, coordinatorFor(std::make_shared<DisabledAuthGateway>()),
                                         std::make_shared<DisabledRecipeCollectionSyncService>());
    runTask(viewModel.initialize());
    EXPECT_FALSE(viewModel.isLoading());
    EXPECT_EQ(viewModel.selectedCollectionId(), kDefaultRecipeCollectionId);
    // The default collection arrives through the watched query. The ASSERT ends the test if it
    // never does, since the next line dereferences the selected collection.
    ASSERT_TRUE(settleUntil([&] { return viewModel.collections().size() == 1; }));
    EXPECT_TRUE(viewModel.selectedCollection()->isDefault);

    // The name goes in with spaces around it and two between the words, and must come back trimmed
    // with the inner run reduced to one space.
    const RecipeCollection summer = *runTask(
        viewModel.createCollection(QStringLiteral(" Summer  grill "), RecipeCollectionIcon::Summer, QStringLiteral("r1")));
    EXPECT_EQ(summer.name, QStringLiteral("Summer grill"));
    // The list shows it with its first recipe once the watched query has run.
    ASSERT_TRUE(settleUntil([&] {
        // The size is tested first so that index 1 exists when it is read.
        return viewModel.collections().size() == 2 && viewModel.collections()[1].recipeCount == 1;
    }));
    runTask(viewModel.syncNow()); // nothing to do without accounts
    EXPECT_EQ(viewModel.failure(), std::nullopt);
}

TEST_F(RecipeCollectionsViewModelTest, DeletingTheSelectedCollectionSelectsTheDefault)
{
    initialize();
    const RecipeCollection camping =
        *runTask(viewModel().createCollection(QStringLiteral("Camping"), RecipeCollectionIcon::Camping, QStringLiteral("r1")));
    // Gives the default a recipe of its own, so that {"r2"} after the deletion can be told apart
    // from the {"r1"} of the deleted collection.
    runTask(viewModel().setRecipeMembership(kDefaultRecipeCollectionId, true, QStringLiteral("r2")));
    runTask(viewModel().selectCollection(camping.id));
    EXPECT_EQ(viewModel().selectedRecipeIds(), QSet<QString>{"r1"});
    EXPECT_EQ(*runTask(viewModel().collectionIdsForRecipe(QStringLiteral("r1"))), QSet<QString>{camping.id});

    runTask(viewModel().deleteCollection(camping.id));

    // Selection and recipe ids are read with no further settling: both must have moved by the time
    // the delete task ends, while the list may catch up later.
    EXPECT_EQ(viewModel().selectedCollectionId(), kDefaultRecipeCollectionId);
    EXPECT_EQ(viewModel().selectedRecipeIds(), QSet<QString>{"r2"});
    ASSERT_TRUE(settleUntil([&] { return listed() == QStringList{"Kedvencek:1"}; }));
    // Refusing is a normal outcome, not an exception: the task ends with Failed, and the reason
    // stays readable in actionFailure().
    EXPECT_EQ(runTask(viewModel().deleteCollection(kDefaultRecipeCollectionId)), CollectionOperationResult::Failed);
    EXPECT_EQ(viewModel().actionFailure(),
              (Failure{FailureKind::Invalid, QStringLiteral("The default collection cannot be deleted.")}));
    // A success clears it.
    EXPECT_EQ(runTask(viewModel().selectCollection(kDefaultRecipeCollectionId)), CollectionOperationResult::Done);
    EXPECT_EQ(viewModel().actionFailure(), std::nullopt);
}

TEST_F(RecipeCollectionsViewModelTest, ACollectionDeletedByTheServerLeavesTheDefaultSelected)
{
    _auth->setSession(sessionOf(QStringLiteral("ada")));
    initialize();
    const RecipeCollection quick =
        *runTask(viewModel().createCollection(QStringLiteral("Quick"), RecipeCollectionIcon::Quick));
    runTask(viewModel().selectCollection(quick.id));

    // The change goes straight into the store, past the view model, as a server page would. The
    // model has to notice by itself that its selected collection is gone.
    runTask(_collections->applyRemoteChanges({{RecipeCollectionChangeKind::Collection, quick.id, std::nullopt,
                                               std::nullopt, std::nullopt, false, true, 3, at(1'700'000'100)}},
                                             QStringLiteral("cursor")));

    ASSERT_TRUE(settleUntil([&] { return viewModel().selectedCollectionId() == kDefaultRecipeCollectionId; }));
    EXPECT_EQ(listed(), QStringList{"Kedvencek:0"});
}

TEST_F(RecipeCollectionsViewModelTest, AnOperationAskedForDuringASwitchActsOnTheNewScope)
{
    initialize();
    const QString account = sessionOf(QStringLiteral("ada")).accountScopeKey();

    _auth->setSession(sessionOf(QStringLiteral("ada")));
    // Nothing has run the event loop since the session changed, so the model must report loading
    // at once. The creation below is asked for inside that gap.
    EXPECT_TRUE(viewModel().isLoading());
    const RecipeCollection friends =
        *runTask(viewModel().createCollection(QStringLiteral("Friends"), RecipeCollectionIcon::Friends));

    EXPECT_FALSE(viewModel().isLoading());
    // Reads the stored row itself, because the scope column shows where the write landed. Had the
    // creation run before the switch, the row would carry the previous scope.
    EXPECT_EQ(rows("SELECT account_scope FROM recipe_collections WHERE collection_id = ?", {friends.id})
                  .front()
                  .text(u"account_scope"),
              account);
}

TEST_F(RecipeCollectionsViewModelTest, SignedInItSyncsAfterTheSwitchAndEachChangeAndKeepsItsListsOnASyncFailure)
{
    const AuthSession ada = sessionOf(QStringLiteral("ada"));
    _auth->setSession(ada);
    initialize();
    // The fake notes one scope for each pass, so the size of this list counts the passes and an
    // entry tells which account a pass ran for.
    ASSERT_TRUE(settleUntil([&] { return _collectionSync->scopes.size() == 1; }));
    EXPECT_EQ(_collectionSync->scopes.front(), ada.accountScopeKey());

    const RecipeCollection spicy =
        *runTask(viewModel().createCollection(QStringLiteral("Spicy"), RecipeCollectionIcon::Spicy));
    ASSERT_TRUE(settleUntil([&] { return _collectionSync->scopes.size() == 2; }));
    runTask(viewModel().selectCollection(spicy.id));
    ASSERT_TRUE(settleUntil([&] { return viewModel().collections().size() == 2; }));

    // The queued exception is met by the next pass. An ordinary std::runtime_error is reported as
    // Unexpected with its own text as the message.
    _collectionSync->failures.push_back(std::make_exception_ptr(std::runtime_error("offline")));
    runTask(viewModel().syncNow());
    EXPECT_EQ(viewModel().syncFailure(), (Failure{FailureKind::Unexpected, QStringLiteral("offline")}));
    EXPECT_EQ(viewModel().failure(), std::nullopt); // what is stored still reads
    EXPECT_EQ(viewModel().loadState(), LoadState::Ready);
    EXPECT_EQ(viewModel().collections().size(), 2);
    EXPECT_EQ(viewModel().selectedCollectionId(), spicy.id);

    // A change during a running sync asks for exactly one more pass.
    _collectionSync->gate.close();
    QCoro::Task<> running = viewModel().syncNow();
    // Counted while the first pass is held at the gate, so that pass is already included and only
    // the follow-up adds one.
    const qsizetype passes = _collectionSync->scopes.size();
    runTask(viewModel().setRecipeMembership(spicy.id, true, QStringLiteral("r1")));
    // The gate has to open before the running task is awaited, since that task cannot end while
    // its pass is held.
    _collectionSync->gate.open();
    runTask(std::move(running));
    settle();
    EXPECT_EQ(_collectionSync->scopes.size(), passes + 1);
    EXPECT_EQ(viewModel().syncFailure(), std::nullopt); // gone with the sync that worked
}

TEST_F(RecipeCollectionsViewModelTest, WithoutASyncServiceNothingSyncsAndADisposedModelRefusesWork)
{
    _collectionSync->configured = false;
    // Signed in on purpose: with an account present, the unconfigured service is what must keep
    // the list of passes empty.
    _auth->setSession(sessionOf(QStringLiteral("ada")));
    initialize();
    runTask(viewModel().createCollection(QStringLiteral("Experiments"), RecipeCollectionIcon::Experiments));
    runTask(viewModel().syncNow());
    settle();
    EXPECT_TRUE(_collectionSync->scopes.isEmpty());

    viewModel().dispose();
    // After dispose() calls still complete instead of throwing: selecting gives Failed with a
    // State failure, and creating gives an empty optional.
    EXPECT_EQ(runTask(viewModel().selectCollection(kDefaultRecipeCollectionId)), CollectionOperationResult::Failed);
    EXPECT_EQ(viewModel().actionFailure(),
              (Failure{FailureKind::State, QStringLiteral("Recipe collections view model is disposed.")}));
    EXPECT_EQ(runTask(viewModel().createCollection(QStringLiteral("Late"), RecipeCollectionIcon::Quick)), std::nullopt);
}

// Both app-wide view models over the same stores, as the application has them.
TEST_F(RecipeCollectionsViewModelTest, ASignOutDuringACollectionsSyncWritesNothingUnderAnonymous)
{
    const AuthSession ada = sessionOf(QStringLiteral("ada"));
    _auth->setSession(ada);
    RecipeCollectionsViewModel &collections = viewModel();
    // accountScope() returns the coordinator already made for the collections model, so both
    // models follow the same switch.
    FavoritesViewModel favorites(_favorites, std::make_shared<DisabledFavoriteSyncService>(), accountScope(),
                                 _favorites, _collections);
    // The sync pass pulls a page of the account's collections once it may go on.
    _collectionSync->gate.close();
    // This lambda is a coroutine, and its captured store pointer lives in the closure, not in the
    // coroutine frame. The closure kept in `during` must therefore stay in place until the pass
    // has ended.
    _collectionSync->during = [store = _collections]() -> QCoro::Task<> {
        QList<RemoteRecipeCollectionChange> page{{RecipeCollectionChangeKind::Collection, QStringLiteral("c-ada"),
                                                  std::nullopt, QStringLiteral("Ada's own"), std::nullopt, false,
                                                  false, 1, QDateTime::fromSecsSinceEpoch(1, Qt::UTC)}};
        co_await store->applyRemoteChanges(page, QStringLiteral("ada-cursor"));
    };
    runTask(favorites.initialize());
    runTask(collections.initialize());
    // The noted scope shows that the pass has begun and stands at the gate. Signing out any
    // earlier would not test a switch during a sync.
    ASSERT_TRUE(settleUntil([&] { return _collectionSync->scopes.size() == 1; }));

    _auth->setSession(std::nullopt);
    settle();
    EXPECT_EQ(_collections->activeAccountScope(), ada.accountScopeKey()); // the switch waits for the pass
    _collectionSync->gate.open();
    ASSERT_TRUE(settleUntil([&] { return _collections->activeAccountScope() == QStringLiteral("anonymous"); }));
    ASSERT_TRUE(settleUntil([&] { return !collections.isLoading(); }));
    settle();

    EXPECT_EQ(collections.failure(), std::nullopt);
    EXPECT_EQ(listed(), QStringList{"Kedvencek:0"});
    // The one row is the anonymous scope's own default collection, listed above as "Kedvencek:0".
    // A page written under the wrong scope would make it two.
    EXPECT_EQ(count("SELECT COUNT(*) FROM recipe_collections WHERE account_scope = 'anonymous'"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM app_metadata WHERE account_scope = 'anonymous'"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM recipe_collections WHERE collection_id = 'c-ada' AND account_scope = ?",
                    {ada.accountScopeKey()}),
              1); // the pass ended in the account it started in
    favorites.dispose();
}

} // namespace
