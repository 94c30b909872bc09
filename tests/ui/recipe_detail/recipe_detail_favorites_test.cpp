/*
 * Clicks the recipe page's favorite toggle over the application's registered stores and view
 * models and checks the icon, the tooltip and the message. SetUp fills the registry with a
 * database, a disabled sign-in and the catalog recipes, then takes the FavoritesViewModel from it.
 * The page's card actions get that same view model, so the test can wait on its `changed` signal
 * for the result of a click. TearDown removes the widgets before the registry they draw on.
 */
#include "recipe_detail_test_support.h"

#include "core/registry.h"
#include "data/local/pyrello_database.h"
#include "data/stores/favorite_store_registration.h"
#include "data/services/account_scope/account_scope_registration.h"
#include "data/services/auth/auth_gateway.h"
#include "data/services/auth/auth_configuration.h"
#include "data/services/sync/sync_service_registration.h"
#include "support/task_helpers.h"
#include "support/ui_test_setup.h"
#include "ui/collection/collection_card_actions.h"
#include "ui/collection/view_models/collection_view_model_registration.h"
#include "ui/collection/view_models/recipe_collections_view_model.h"
#include "ui/collection/view_models/favorites_view_model.h"
#include "ui/core/ui/brand_navigation_icon.h"
#include "ui/core/widgets/clickable_widget.h"
#include "ui/core/widgets/message_bar.h"
#include "ui/recipe_detail/recipe_detail_screen.h"
#include "ui/recipe_detail/view_models/recipe_detail_view_model.h"

#include "data/favorites/scoped_store_test_support.h"

#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// The app bar's favorite toggle over the application's own favorites wiring
// (disabled sign-in and sync) and a real database file.
class RecipeDetailFavoritesTest : public ScopedStoreTest
{
protected:
    // The values and registrations all come before buildFirstDisplay(), and the view model is
    // fetched only after it.
    void SetUp() override
    {
        prepareUiForTest();
        registry.value<Clock>(std::make_shared<SystemClock>());
        registry.value<UuidSource>(std::make_shared<RandomUuidSource>());
        registry.value<PyrelloDatabase>(database());
        registry.value<AuthGateway>(std::make_shared<DisabledAuthGateway>());
        registry.value<RecipeRepository>(std::make_shared<CatalogRecipes>());
        registerFavoriteStores(registry);
        registerAccountScope(registry);
        registerSyncServices(registry, AuthConfiguration::fromSettings({}, {}, {}));
        registerCollectionViewModels(registry);
        registry.buildFirstDisplay();
        favorites = registry.get<FavoritesViewModel>();
    }

    // The order matters: the page uses models from the registry, and the registry uses the
    // database of the base class, so they go in that sequence. Deleting a null window is harmless
    // if a test never made one.
    void TearDown() override
    {
        delete window;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        runTask(registry.dispose());
        ScopedStoreTest::TearDown();
    }

    // Waits for the favorites to notify until `condition` holds.
    bool settleUntil(const std::function<bool()> &condition)
    {
        // At most 50 rounds of 200 ms, about ten seconds. A round that times out does not end the
        // loop, so a condition that becomes true without a signal is still noticed in the next
        // one.
        for (int round = 0; round < 50 && !condition(); ++round) {
            QSignalSpy changed(favorites.get(), &FavoritesViewModel::changed);
            changed.wait(200);
            QCoreApplication::processEvents();
        }
        return condition();
    }

    Registry registry;
    std::shared_ptr<FavoritesViewModel> favorites;
    QWidget *window = nullptr;
};

TEST_F(RecipeDetailFavoritesTest, ToggleFollowsTheFavoritesOfTheApplication)
{
    window = new QWidget;
    window->resize(1000, 800);
    // The window owns the page, so deleting the window in TearDown deletes both.
    auto *detail = new RecipeDetailScreen(
        firstRecipeId,
        RecipeDetailDependencies{registry.get<RecipeRepository>(),
                                 std::make_shared<CollectionCardActions>(RecipeCollectionModels{
                                     favorites, registry.get<RecipeCollectionsViewModel>()}),
                                 {}},
        window);
    detail->setGeometry(window->rect());
    window->show();
    // The page loads its recipe asynchronously, so the toggle is looked up only after the recipe
    // is there.
    for (int i = 0; i < 100 && !detail->viewModel()->recipe(); ++i) {
        QSignalSpy changed(detail->viewModel(), &RecipeDetailViewModel::changed);
        changed.wait(1000);
    }
    auto *toggle = detail->findChild<ClickableWidget *>(QStringLiteral("recipe-detail-favorite"));
    ASSERT_TRUE(toggle);
    auto *icon = toggle->findChild<BrandNavigationIcon *>();
    ASSERT_TRUE(icon);
    EXPECT_FALSE(icon->isSelected());
    EXPECT_EQ(toggle->toolTip(), QStringLiteral("Add to favorites"));

    QTest::mouseClick(toggle, Qt::LeftButton);
    // Waits for the stored state and the message together, as the two need not arrive in the same
    // round.
    ASSERT_TRUE(settleUntil([&] { return favorites->isFavorite(firstRecipeId) && MessageBar::current(window); }));
    EXPECT_TRUE(icon->isSelected());
    EXPECT_EQ(toggle->toolTip(), QStringLiteral("Remove from favorites"));
    EXPECT_EQ(MessageBar::current(window)->text(), QStringLiteral("Recipe saved to Favorites."));

    QTest::mouseClick(toggle, Qt::LeftButton);
    // Only the state is awaited here, since a bar from the first click could satisfy a check for
    // its presence.
    ASSERT_TRUE(settleUntil([&] { return !favorites->isFavorite(firstRecipeId); }));
    EXPECT_FALSE(icon->isSelected());
    EXPECT_EQ(toggle->toolTip(), QStringLiteral("Add to favorites"));
}

} // namespace
