/*
 * Runs the path from a recipe's page to the cook screen with real widgets, a router and a database
 * file in a temporary folder. SetUp fills a registry, lets the registration functions add the
 * stores, and hands the resolved services to the recipe page. The test then clicks as a user would
 * and polls for each result, because reads and writes finish through the event loop. Stored data
 * is read back from the same database object the stores use. TearDown goes from the widgets to the
 * registry and last to the database.
 */
#include "recipe_detail_test_support.h"

#include "core/registry.h"
#include "data/favorites/scoped_store_test_support.h"
#include "data/local/cook_preflight_table.h"
#include "data/repositories/cook_preflight_repository.h"
#include "data/repositories/cook_session_repository.h"
#include "data/stores/cook_store_registration.h"
#include "data/stores/notification_aware_cook_session_repository.h"
#include "data/cook/recording_cook_timer_notifications.h"
#include "ui/core/shell/app_router.h"
#include "routing/recipe_detail_location.h"
#include "routing/route_paths.h"
#include "routing/screen_registration.h"
#include "support/task_helpers.h"
#include "support/ui_test_setup.h"
#include "ui/core/widgets/clickable_widget.h"
#include "ui/recipe_detail/recipe_detail_registration.h"
#include "ui/recipe_detail/recipe_detail_screen.h"
#include "ui/recipe_detail/view_models/cook_preflight_view_model.h"
#include "ui/recipe_detail/view_models/recipe_detail_view_model.h"
#include "ui/recipe_detail/widgets/cook_preflight_sheet.h"

#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

// "Start cooking" on the recipe's page over the registered cook stores in a
// real file: the checklist, then the cook, then "/cook".

namespace {

class StartCookJourneyTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        prepareUiForTest();
        ASSERT_TRUE(dir.isValid());
        database = std::make_shared<PyrelloDatabase>(dir.filePath(QStringLiteral("pyrello.sqlite")));
        // The clock gets a fixed instant rather than the current time, so the test does not depend
        // on when it runs.
        registry.value<Clock>(std::make_shared<ManualClock>(QDateTime::fromSecsSinceEpoch(1'800'000'000, Qt::UTC)));
        registry.value<UuidSource>(std::make_shared<SequentialUuidSource>());
        registry.value(std::make_shared<ScreenRoutes>());
        registry.value<PyrelloDatabase>(database);
        registry.value<CookTimerNotificationService>(notifications);
        registerCookStores(registry);
        registerRecipeDetail(registry);

        // Resolved from the registry rather than built here, so the test also covers which
        // implementations the registration chooses.
        services = RecipeDetailServices{registry.find<CookSessionRepository>(),
                                        registry.find<CookPreflightPresenter>(), nullptr, nullptr};
        // Each page gets its own CatalogRecipes, while the cook services are shared, so a second
        // visit to the recipe sees the cook started on the first.
        screens.set(routes::recipeDetail, [this](const RouteMatch &match, QWidget *parent) {
            return new RecipeDetailScreen(match.parameter(QStringLiteral("recipeId")),
                                          RecipeDetailDependencies{std::make_shared<CatalogRecipes>(), nullptr, services},
                                          parent);
        });
        router = createAppRouter(screens, routes::discover);
        router->rootWidget()->resize(1000, 800);
        // A child widget is visible only when its window is shown, and the checks on the sheet ask
        // for isVisible.
        router->rootWidget()->show();
    }

    void TearDown() override
    {
        // Pages use the stores, so they go first. Deletions put off with deleteLater are delivered
        // by hand, so that no widget is left when the registry and the database are closed.
        router.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        runTask(registry.dispose());
        runTask(database->close());
    }

    // Pushes the recipe's page, waits until its recipe is read and leaves the page's button in
    // startButton. A failed ASSERT ends only this helper, not the test that called it.
    void openRecipe()
    {
        router->push(recipeDetailLocation(firstRecipeId));
        auto *screen = qobject_cast<RecipeDetailScreen *>(router->currentPage());
        ASSERT_TRUE(screen);
        ASSERT_TRUE(QTest::qWaitFor([screen] { return screen->viewModel()->recipe().has_value(); }, 5000));
        startButton = screen->findChild<QPushButton *>(QStringLiteral("recipe-detail-start-cook"));
        ASSERT_TRUE(startButton);
    }

    // Searches the whole window, not just the current page. The result is null while there is no
    // sheet, so callers test the pointer before isVisible.
    CookPreflightSheet *sheet() const
    {
        return router->rootWidget()->window()->findChild<CookPreflightSheet *>(QStringLiteral("cook-preflight-sheet"));
    }

    QTemporaryDir dir;
    std::shared_ptr<PyrelloDatabase> database;
    // Must stand above notifications: members are built in order of declaration, and the next
    // initializer uses this list.
    QStringList cancels;
    std::shared_ptr<RecordingCookTimerNotifications> notifications =
        std::make_shared<RecordingCookTimerNotifications>(cancels);
    Registry registry;
    RecipeDetailServices services;
    ScreenFactories screens;
    std::unique_ptr<Router> router;
    // Set anew by each openRecipe; it turns null if the page is deleted.
    QPointer<QPushButton> startButton;
};

TEST_F(StartCookJourneyTest, TheRegisteredStoresRunTheChecklistThenTheCook)
{
    ASSERT_TRUE(std::dynamic_pointer_cast<NotificationAwareCookSessionRepository>(services.cookSessions));
    ASSERT_TRUE(services.cookPreflight);
    openRecipe();

    QTest::mouseClick(startButton, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([this] { return sheet() && sheet()->isVisible(); }, 5000));
    // Kept as a QPointer, since the sheet may be deleted once the cook starts.
    QPointer<CookPreflightSheet> checklist = sheet();
    ASSERT_TRUE(QTest::qWaitFor([&] { return checklist->viewModel()->state() == LoadState::Ready; }, 5000));
    // A row's object name is the prefix plus the item's storage key. Waiting for each check before
    // the next click keeps the clicks in step with the asynchronous updates.
    for (const CookPreflightItem item : allCookPreflightItems) {
        auto *row = checklist->findChild<ClickableWidget *>(QStringLiteral("cook-preflight-item-") + storageKey(item));
        QTest::mouseClick(row, Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor([row] { return row->isChecked(); }, 5000));
    }
    auto *start = checklist->findChild<QPushButton *>(QStringLiteral("cook-preflight-start"));
    ASSERT_TRUE(QTest::qWaitFor([start] { return start->isEnabled(); }, 5000)); // once the checks are stored
    QTest::mouseClick(start, Qt::LeftButton);

    ASSERT_TRUE(QTest::qWaitFor([this] { return router->location() == routes::cook; }, 5000));
    const std::optional<ActiveCookSession> active = runTask(services.cookSessions->loadActiveSession());
    ASSERT_TRUE(active);
    EXPECT_EQ(active->recipeId(), firstRecipeId);
    EXPECT_EQ(active->currentStepIndex(), 0);
    EXPECT_TRUE(runTask(database->select<CookPreflightChecksTable>()).empty()); // the next cook confirms afresh

    // Back on the recipe, its running cook reopens without the checklist.
    openRecipe();
    // openRecipe has just pointed startButton at the new page, so this click does not go to the
    // earlier one.
    QTest::mouseClick(startButton, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([this] { return router->location() == routes::cook; }, 5000));
    EXPECT_FALSE(sheet() && sheet()->isVisible());
    // The same session id shows that the cook was resumed and not started again.
    EXPECT_EQ(runTask(services.cookSessions->loadActiveSession())->sessionId(), active->sessionId());
}

} // namespace
