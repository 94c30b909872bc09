// The journeys of one person on one machine without an account, on an X
// server, by the pointer and the keyboard alone (see x11_journey.h).

#include "x11_journey.h"

#include "support/window_driver.h"

#include "app/pyrello_app.h"
#include "core/registry.h"
#include "data/repositories/recipe_repository.h"
#include "data/services/notifications/local_cook_timer_notification_service.h"
#include "data/services/notifications/notification_schedule_file.h"

#include "support/task_helpers.h"

#include <QApplication>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

namespace hand = x11_input;

using LocalJourneyOnX11 = X11Journey;

// 1. A recipe found by typing is saved to a new folder and planned for 19:00
// tomorrow with a reminder, which waits on the agent for its time.
TEST_F(LocalJourneyOnX11, AFoundRecipeGoesToANewFolderAndItsPlanReminderWaitsOnTheAgent)
{
    startOnScreen();
    // The library tells how many recipes it shows of how many.
    const QRegularExpression shownOfAll(QStringLiteral("^(\\d+) of (\\d+) recipes$"));
    const auto shownAndAll = [&]() -> std::pair<int, int> {
        for (QLabel *label : root().app()->window()->findChildren<QLabel *>()) {
            if (const auto match = shownOfAll.match(label->text()); label->isVisible() && match.hasMatch()) {
                return {match.captured(1).toInt(), match.captured(2).toInt()};
            }
        }
        return {-1, -1};
    };
    ASSERT_TRUE(hand::runUntil([&] { return shownAndAll().first > 0; }));

    // The recipe whose English title has the most words of plain letters
    // (what the keyboard map types), which narrow the library the most.
    const QList<RecipeSummary> recipes =
        runTask(root().registry().get<RecipeRepository>()->fetchRecipeSummaries());
    const AppLocale english(QStringLiteral("en"));
    const QRegularExpression plainWord(QStringLiteral("^[A-Za-z]{3,}$"));
    std::optional<RecipeSummary> wanted;
    QStringList words;
    for (const RecipeSummary &recipe : recipes) {
        QStringList plain;
        for (const QString &part : recipe.title.resolve(english).split(u' ')) {
            if (plainWord.match(part).hasMatch()) {
                plain << part.toLower();
            }
        }
        if (plain.size() > words.size()) {
            wanted = recipe;
            words = plain;
        }
    }
    ASSERT_TRUE(wanted);
    const QString card = QStringLiteral("recipe-open-") + wanted->id;

    hand::typeInto(QStringLiteral("recipe-search-field"), words.join(u' '));
    ASSERT_TRUE(hand::runUntil([&] {
        const auto [shown, all] = shownAndAll();
        return shown < all && hand::visible(card);
    })) << words.join(u' ').toStdString() << ": " << shownAndAll().first << " shown";

    // Its page, and a new folder made from it.
    hand::click(card);
    hand::click(QStringLiteral("recipe-detail-save-to-folder"));
    hand::click(QStringLiteral("collection-picker-new-folder"));
    hand::typeInto(QStringLiteral("collection-name-field"), QStringLiteral("Friday grill"));
    hand::click(QStringLiteral("collection-dialog-create"));
    QString folderId;
    ASSERT_TRUE(hand::runUntil([&] {
        const QList<QStringList> rows = stored(
            QStringLiteral("SELECT c.collection_id FROM recipe_collections c JOIN recipe_collection_items i "
                           "ON i.collection_id = c.collection_id WHERE c.name = 'Friday grill' AND i.recipe_id = '%1'")
                .arg(wanted->id));
        folderId = rows.isEmpty() ? QString() : rows.front().value(0);
        return !folderId.isEmpty() && hand::visible(QStringLiteral("collection-picker-row-") + folderId);
    })) << "the new folder holds the recipe in the database and shows in the picker";
    hand::click(QStringLiteral("collection-picker-done"));
    ASSERT_TRUE(hand::runUntil([] { return !hand::visible(QStringLiteral("recipe-collection-picker")); }));

    // The folder on the collection screen; from there its page again.
    hand::click(QStringLiteral("recipe-detail-back"));
    pickDestination(QStringLiteral("Collection"));
    QWidget *folder = nullptr;
    ASSERT_TRUE(hand::runUntil([&] {
        folder = nullptr;
        for (QWidget *tile : root().app()->window()->findChildren<QWidget *>()) {
            if (tile->isVisible() && tile->accessibleName().startsWith(QStringLiteral("Friday grill, 1 recipe"))) {
                folder = tile;
            }
        }
        return folder != nullptr;
    })) << "a tile reading the folder's name and count";
    hand::click(folder);
    hand::click(card);

    // Planned for 19:00 tomorrow with its reminder.
    const QDate tomorrow = QDate::currentDate().addDays(1);
    const QDateTime serving(tomorrow, QTime(19, 0));
    planOpenRecipe(tomorrow, QTime(19, 0));
    ASSERT_FALSE(HasFatalFailure());
    const QList<QStringList> plan = stored(
        QStringLiteral("SELECT serving_at_utc, reminder_enabled FROM timing_plans WHERE recipe_id = '%1'").arg(wanted->id));
    ASSERT_EQ(plan.size(), 1);
    EXPECT_EQ(plan.front().value(0).toLongLong(), serving.toSecsSinceEpoch()) << "the stored serving time is 19:00";
    EXPECT_EQ(plan.front().value(1), QStringLiteral("1"));

    // The agent holds the reminder, due before the serving time.
    const QString payload = QStringLiteral("timing-plan:") + wanted->id;
    const auto scheduled = [&]() -> std::optional<ScheduledNotification> {
        for (const ScheduledNotification &entry : agentSchedule()) {
            if (entry.payload == payload) {
                return entry;
            }
        }
        return std::nullopt;
    };
    ASSERT_TRUE(hand::runUntil([&] { return scheduled().has_value(); }));
    EXPECT_TRUE(agentPending().contains(notificationIdForTimingPlan(wanted->id)));
    EXPECT_GT(scheduled()->dueAtUtc, QDateTime::currentDateTimeUtc());
    EXPECT_LT(scheduled()->dueAtUtc, serving.toUTC());
}

} // namespace

namespace {

// 3. Two recipes planned for 18:00 become one grill event; its timeline takes
// a step check and a delay of the whole schedule, and sends its lines to the
// shopping list.
TEST_F(LocalJourneyOnX11, TwoRecipesAt18BecomeAGrillEventFollowedOnItsTimelineShiftedAndShopped)
{
    startOnScreen();
    // The first two cards of the library, in the order the screen shows them.
    const QStringList keys = firstRecipeCards(2);
    ASSERT_EQ(keys.size(), 2);
    const QDate tomorrow = QDate::currentDate().addDays(1);

    for (const QString &key : keys) {
        hand::click(key);
        planOpenRecipe(tomorrow, QTime(18, 0));
        ASSERT_FALSE(HasFatalFailure());
        hand::click(QStringLiteral("recipe-detail-back"));
        ASSERT_TRUE(hand::runUntil([&] { return !hand::visible(QStringLiteral("recipe-detail-back")); }))
            << "Back leaves the page of " << key.toStdString();
    }
    const QDateTime serving(tomorrow, QTime(18, 0));
    EXPECT_EQ(stored(QStringLiteral("SELECT DISTINCT serving_at_utc FROM timing_plans")),
              QList<QStringList>{{QString::number(serving.toSecsSinceEpoch())}});

    // The planner shows them as one shared grill run at 18:00, saved as an event.
    pickDestination(QStringLiteral("Planner"));
    QWidget *run = hand::waitVisible(QStringLiteral("shared-grill-run-"), true);
    ASSERT_NE(run, nullptr);
    EXPECT_TRUE(window_driver::labelsOf(run).contains(QStringLiteral("18:00"))) << window_driver::labelsOf(run).toStdString();
    clickToOpen(QStringLiteral("grill-run-save-event"), QStringLiteral("grill-event-create-confirm"));
    hand::click(QStringLiteral("grill-event-create-confirm"));
    QWidget *open = hand::waitVisible(QStringLiteral("grill-event-open-"), true);
    ASSERT_NE(open, nullptr);
    EXPECT_TRUE(hand::runUntil([] { return window_driver::message() == QStringLiteral("Grill event saved."); }))
        << window_driver::message().toStdString();
    EXPECT_TRUE(hand::runUntil([&] {
        return stored(QStringLiteral("SELECT COUNT(*) FROM grill_events")) == QList<QStringList>{{QStringLiteral("1")}};
    })) << "one stored grill event";

    // Its timeline, followed by checking a step.
    clickToOpen(open->objectName(), QStringLiteral("grill-event-timeline-title"));
    ASSERT_NE(hand::waitVisible(QStringLiteral("grill-event-timeline-title")), nullptr);
    QWidget *check = hand::waitVisible(QStringLiteral("grill-event-step-check-"), true);
    ASSERT_NE(check, nullptr);
    const QString checkKey = check->objectName();
    hand::click(checkKey);
    EXPECT_TRUE(hand::runUntil([&] {
        QWidget *now = hand::visible(checkKey);
        return now && window_driver::labelsOf(now).contains(QStringLiteral("Manually marked as handled"));
    }));

    // The whole schedule 15 minutes later.
    clickToOpen(QStringLiteral("grill-event-shift-schedule"), QStringLiteral("grill-event-shift-15"));
    hand::click(QStringLiteral("grill-event-shift-15"));
    auto *newTime = hand::waitVisible<QLabel>(QStringLiteral("grill-event-shift-new-time"));
    ASSERT_NE(newTime, nullptr);
    EXPECT_TRUE(hand::runUntil([&] { return newTime->text().contains(QStringLiteral("18:15")); }))
        << newTime->text().toStdString();
    hand::click(QStringLiteral("grill-event-shift-confirm"));
    EXPECT_TRUE(hand::runUntil([] {
        QWidget *hero = hand::visible(QStringLiteral("grill-event-timeline-hero"));
        return hero && window_driver::labelsOf(hero).contains(QStringLiteral("18:15"));
    }));

    // The event's ingredients on the shopping list.
    hand::click(QStringLiteral("grill-event-add-shopping"));
    EXPECT_TRUE(hand::runUntil([] {
        return window_driver::message().endsWith(QStringLiteral(" ingredient line(s) added from this event."));
    })) << window_driver::message().toStdString();
    clickToOpen(QStringLiteral("grill-event-open-shopping"), QStringLiteral("shopping-list-screen"));
    EXPECT_NE(hand::waitVisible(QStringLiteral("shopping-entry-"), true), nullptr);
    EXPECT_NE(stored(QStringLiteral("SELECT COUNT(*) FROM shopping_list_items")).value(0).value(0), QStringLiteral("0"));
}

} // namespace

namespace {

// Lets the window lay out what it shows now, as the next frame would.
void layOut()
{
    for (int round = 0; round < 3; ++round) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}

// 4. Nothing moves under the pointer while a form is filled in: "Save plan"
// stays in place while a duration typed key by key is out of range for a
// moment, and the settings' grill form stays in place when a new grill is
// started.
TEST_F(LocalJourneyOnX11, SavePlanAndTheGrillFormStayWhereThePointerFoundThem)
{
    startOnScreen();
    const QStringList keys = firstRecipeCards(1);
    ASSERT_EQ(keys.size(), 1);
    hand::click(keys.front());
    clickToOpen(QStringLiteral("recipe-detail-plan-timing"), QStringLiteral("timing-plan-sheet"));
    auto *maximum = hand::waitVisible<QLineEdit>(QStringLiteral("timing-plan-cooking-maximum"));
    QWidget *save = hand::waitVisible(QStringLiteral("timing-plan-save"));
    ASSERT_TRUE(maximum && save);
    hand::click(maximum);
    hand::key(Qt::Key_A, Qt::ControlModifier);
    layOut();
    const QPoint saveAt = save->pos();
    // "4" is below the cooking minimum of 30 until the "0" follows.
    for (const QString &typed : {QStringLiteral("4"), QStringLiteral("40")}) {
        hand::type(typed.right(1));
        ASSERT_TRUE(hand::runUntil([&] { return maximum->text() == typed; })) << maximum->text().toStdString();
        layOut();
        EXPECT_EQ(save->pos(), saveAt) << "after typing " << typed.toStdString();
        shot(QStringLiteral("timing-plan-after-") + typed);
    }
    hand::click(save);
    ASSERT_TRUE(hand::runUntil([] { return !hand::visible(QStringLiteral("timing-plan-sheet")); }))
        << "the click after typing did not save";
    EXPECT_EQ(stored(QStringLiteral("SELECT cooking_maximum_minutes FROM timing_plans")),
              QList<QStringList>{{QStringLiteral("40")}});

    hand::click(QStringLiteral("recipe-detail-back"));
    pickDestination(QStringLiteral("Settings"));
    hand::typeInto(QStringLiteral("grill-profile-name"), QStringLiteral("Patio"));
    hand::click(QStringLiteral("grill-profile-save"));
    ASSERT_TRUE(hand::waitVisible(QStringLiteral("grill-profile-select-"), true)) << "the grill was not saved";
    auto *name = hand::waitVisible<QLineEdit>(QStringLiteral("grill-profile-name"));
    QWidget *add = hand::waitVisible(QStringLiteral("grill-profile-new"));
    ASSERT_TRUE(name && add);
    layOut();
    const QPoint nameAt = name->pos();
    hand::click(add);
    ASSERT_TRUE(hand::runUntil([&] { return name->text().isEmpty(); }))
        << "Add another grill did not open a new form";
    layOut();
    EXPECT_EQ(name->pos(), nameAt) << "the form moved when a new grill was started";
    EXPECT_TRUE(add->isVisible());
    EXPECT_FALSE(add->isEnabled()) << "a new grill's form is open already";
    shot(QStringLiteral("settings-new-grill"));
}

} // namespace
