#include "recipe_detail_test_support.h"

#include "ui/collection/collection_test_support.h"
#include "ui/core/ui/brand_navigation_icon.h"
#include "ui/core/widgets/clickable_widget.h"
#include "ui/core/widgets/message_bar.h"
#include "ui/recipe_detail/recipe_detail_screen.h"
#include "ui/recipe_detail/view_models/recipe_detail_view_model.h"

#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// The app bar's favorite toggle over the application's own favorites wiring
// and a real database file.
class RecipeDetailFavoritesTest : public CollectionUiTest
{
};

TEST_F(RecipeDetailFavoritesTest, ToggleFollowsTheFavoritesOfTheApplication)
{
    auto *detail = new RecipeDetailScreen(firstRecipeId, registry, window.get());
    detail->setGeometry(window->rect());
    detail->show();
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
    ASSERT_TRUE(settleUntil([&] { return favorites->isFavorite(firstRecipeId) && MessageBar::current(window.get()); }));
    EXPECT_TRUE(icon->isSelected());
    EXPECT_EQ(toggle->toolTip(), QStringLiteral("Remove from favorites"));
    EXPECT_EQ(MessageBar::current(window.get())->text(), QStringLiteral("Recipe saved to Favorites."));

    QTest::mouseClick(toggle, Qt::LeftButton);
    ASSERT_TRUE(settleUntil([&] { return !favorites->isFavorite(firstRecipeId); }));
    EXPECT_FALSE(icon->isSelected());
    EXPECT_EQ(toggle->toolTip(), QStringLiteral("Add to favorites"));
}

} // namespace
