// The planner journey through the whole application: the composition root
// over a home folder of its own (a real database file, the bundled catalog),
// its window offscreen, driven by clicks on the widgets a user sees. Two
// recipes planned for 18:00 become one shared grill run, saved as an event,
// whose timeline takes a step check, a delay and the shopping list.

#include "app/composition_root.h"
#include "app/pyrello_app.h"
#include "core/registry.h"
#include "data/repositories/recipe_repository.h"
#include "routing/recipe_detail_location.h"
#include "routing/route_paths.h"
#include "routing/router.h"
#include "ui/core/widgets/clickable_widget.h"
#include "ui/core/widgets/planner_marks.h"
#include "ui/settings/view_models/app_settings_view_model.h"

#include "support/task_helpers.h"
#include "support/temporary_home.h"
#include "support/ui_test_setup.h"
#include "support/window_driver.h"

#include <QLabel>
#include <QMainWindow>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using namespace window_driver;

class PlannerJourneyTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(_home.isValid());
        prepareUiForTest();
        runTask(_root.start(LaunchOptions()));
        ASSERT_NE(_root.app(), nullptr);
        _root.registry().get<AppSettingsViewModel>()->setLocale(AppLocale(QStringLiteral("en")));
        _root.app()->window()->resize(1280, 800);
    }

    void TearDown() override
    {
        runTask(_root.shutDown());
        prepareUiForTest();
    }

    Router &router() { return _root.app()->router(); }

    // Plans `recipeId` for `day` at 18:00 through its page's timing sheet.
    void planFromDetailPage(const QString &recipeId, const QDate &day)
    {
        router().go(recipeDetailLocation(recipeId));
        click(QStringLiteral("recipe-detail-plan-timing"));
        chooseServing(day, QTime(18, 0));
        click(QStringLiteral("timing-plan-save"));
        ASSERT_TRUE(settleUntil([&] { return !shown(QStringLiteral("timing-plan-sheet")); }));
    }

    TemporaryHome _home; // before the root, which reads it, and gone after it
    CompositionRoot _root;
};

TEST_F(PlannerJourneyTest, TwoRecipesAt18BecomeAnEventWhoseTimelineIsCheckedShiftedAndShopped)
{
    const QList<RecipeSummary> catalog = runTask(_root.registry().get<RecipeRepository>()->fetchRecipeSummaries());
    ASSERT_GE(catalog.size(), 2);
    const QString first = catalog.at(0).id;
    const QString second = catalog.at(1).id;
    const QDate tomorrow = QDate::currentDate().addDays(1);

    // Both recipes planned for 18:00 from their pages.
    planFromDetailPage(first, tomorrow);
    planFromDetailPage(second, tomorrow);

    // The hub groups them into one shared grill run.
    router().go(routes::planner);
    QWidget *run = waitFor(QStringLiteral("shared-grill-run-"), true);
    ASSERT_NE(run, nullptr);
    EXPECT_TRUE(shown(QStringLiteral("grill-run-item-") + first));
    EXPECT_TRUE(shown(QStringLiteral("grill-run-item-") + second));
    EXPECT_TRUE(labelsOf(run).contains(QStringLiteral("18:00"))) << labelsOf(run).toStdString();

    // Saved as an event through the editor: the card now belongs to the event.
    click(QStringLiteral("grill-run-save-event"));
    click(QStringLiteral("grill-event-create-confirm"));
    auto *open = waitFor<QPushButton>(QStringLiteral("grill-event-open-"), true);
    ASSERT_NE(open, nullptr);
    EXPECT_TRUE(settleUntil([&] { return message() == QStringLiteral("Grill event saved."); })) << message().toStdString();
    EXPECT_FALSE(shown(QStringLiteral("grill-run-save-event")));

    // Its timeline.
    click(open->objectName());
    auto *status = waitFor<QLabel>(QStringLiteral("grill-event-timeline-status"));
    ASSERT_NE(status, nullptr);
    auto *title = waitFor<QLabel>(QStringLiteral("grill-event-timeline-title"));
    ASSERT_NE(title, nullptr);
    EXPECT_FALSE(title->text().isEmpty());

    // A step checked by hand.
    auto *check = waitFor<ClickableWidget>(QStringLiteral("grill-event-step-check-"), true);
    ASSERT_NE(check, nullptr);
    const QString checkKey = check->objectName();
    auto *mark = check->findChild<GrillStepCheckMark *>();
    ASSERT_NE(mark, nullptr);
    EXPECT_FALSE(mark->isChecked());
    click(checkKey);
    ASSERT_TRUE(settleUntil([&] { return mark->isChecked(); }));
    EXPECT_TRUE(settleUntil([&] { return labelsOf(check).contains(QStringLiteral("Manually marked as handled")); }))
        << labelsOf(check).toStdString();

    // The whole schedule 15 minutes later; the check stays.
    click(QStringLiteral("grill-event-shift-schedule"));
    click(QStringLiteral("grill-event-shift-15"));
    auto *newTime = waitFor<QLabel>(QStringLiteral("grill-event-shift-new-time"));
    ASSERT_NE(newTime, nullptr);
    EXPECT_TRUE(newTime->text().contains(QStringLiteral("18:15"))) << newTime->text().toStdString();
    click(QStringLiteral("grill-event-shift-confirm"));
    EXPECT_TRUE(settleUntil([&] {
        return message() == QStringLiteral("The whole schedule moved 15\u00a0minutes later.");
    })) << message().toStdString();
    QWidget *hero = waitFor(QStringLiteral("grill-event-timeline-hero"));
    ASSERT_NE(hero, nullptr);
    EXPECT_TRUE(settleUntil([&] { return labelsOf(hero).contains(QStringLiteral("18:15")); }))
        << labelsOf(hero).toStdString();
    auto *checkAfter = waitFor<ClickableWidget>(checkKey);
    ASSERT_NE(checkAfter, nullptr);
    EXPECT_TRUE(checkAfter->findChild<GrillStepCheckMark *>()->isChecked());

    // The event's ingredients on the shopping list.
    click(QStringLiteral("grill-event-add-shopping"));
    EXPECT_TRUE(settleUntil([&] { return message().endsWith(QStringLiteral(" ingredient line(s) added from this event.")); }))
        << message().toStdString();
    click(QStringLiteral("grill-event-open-shopping"));
    QWidget *line = waitFor(QStringLiteral("shopping-entry-"), true);
    ASSERT_NE(line, nullptr);
    QWidget *list = waitFor(QStringLiteral("shopping-list-screen"));
    ASSERT_NE(list, nullptr);
    const QString listed = labelsOf(list);
    EXPECT_TRUE(listed.contains(catalog.at(0).title.resolve(AppLocale(QStringLiteral("en")))) &&
                listed.contains(catalog.at(1).title.resolve(AppLocale(QStringLiteral("en")))))
        << listed.toStdString();
}

} // namespace
