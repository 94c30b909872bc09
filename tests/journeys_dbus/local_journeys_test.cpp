// Journeys of one person on one machine, without an account, through the
// whole application (see whole_app_journey.h): finding and planning a recipe
// with a reminder, a cook whose timer fires while the application is closed,
// two plans that become a grill event, and a start after a run killed while
// it stored a log photo.

#include "whole_app_journey.h"

#include "app/pyrello_app.h"
#include "core/registry.h"
#include "data/repositories/cook_session_repository.h"
#include "data/repositories/cook_timer_repository.h"
#include "data/repositories/recipe_collection_repository.h"
#include "data/repositories/recipe_repository.h"
#include "data/repositories/timing_plan_repository.h"
#include "data/services/cook_log_photos/cook_log_photo_normalizer.h"
#include "data/services/notifications/local_cook_timer_notification_service.h"
#include "data/services/notifications/notification_schedule_file.h"
#include "routing/recipe_detail_location.h"
#include "routing/route_paths.h"
#include "routing/router.h"
#include "ui/collection/widgets/folder_cards.h"
#include "ui/collection/widgets/recipe_collection_picker.h"
#include "ui/cook/widgets/probe_section.h"
#include "ui/core/widgets/clickable_widget.h"
#include "ui/core/widgets/planner_marks.h"
#include "ui/core/widgets/probe_history_chart.h"
#include "ui/core/widgets/recipe_card_grid.h"
#include "ui/core/widgets/recipe_summary_card.h"
#include "ui/core/widgets/tabular_label.h"
#include "ui/library/library_screen.h"
#include "ui/library/view_models/library_view_model.h"

#include "data/cook_log/test_images.h"
#include "support/task_helpers.h"
#include "support/window_driver.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QStandardPaths>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using namespace window_driver;

// Places among the shell's destinations.
constexpr int plannerDestination = 1;
constexpr int collectionDestination = 3;

class LocalJourneyTest : public WholeAppJourney
{
protected:
    QList<RecipeSummary> catalog()
    {
        return runTask(root().registry().get<RecipeRepository>()->fetchRecipeSummaries());
    }

    // Plans the recipe whose page is open for `day` at `time`, reminder on.
    void planOpenRecipe(const QDate &day, const QTime &time, const QString &shotName = QString())
    {
        click(QStringLiteral("recipe-detail-plan-timing"));
        chooseServing(day, time);
        auto *reminder = waitFor<ClickableWidget>(QStringLiteral("timing-plan-reminder"));
        ASSERT_NE(reminder, nullptr);
        if (!reminder->isChecked()) {
            click(reminder);
        }
        ASSERT_TRUE(settleUntil([&] { return reminder->isChecked(); }));
        if (!shotName.isEmpty()) {
            shot(shotName);
        }
        click(QStringLiteral("timing-plan-save"));
        ASSERT_TRUE(settleUntil([&] { return !shown(QStringLiteral("timing-plan-sheet")); }));
    }
};

// 1. A recipe found by typing is saved to a new folder and planned for 19:00
// tomorrow with a reminder, which waits on the agent for its time.
TEST_F(LocalJourneyTest, AFoundRecipeGoesToANewFolderAndItsPlanReminderWaitsOnTheAgent)
{
    startApp();
    auto *library = waitFor<LibraryScreen>(QStringLiteral("library-screen"));
    ASSERT_NE(library, nullptr);
    ASSERT_TRUE(settleUntil([&] { return !library->viewModel()->isLoading(); }));
    const int everything = library->grid()->visibleCards().size();

    // The library narrows to what a typed word of a recipe's title names: the
    // word of plain letters (the keyboard of the test types those only) that
    // the fewest titles hold.
    const QList<RecipeSummary> recipes = catalog();
    const AppLocale hungarian(QStringLiteral("hu"));
    const auto titlesHolding = [&](const QString &word) {
        return std::count_if(recipes.begin(), recipes.end(), [&](const RecipeSummary &recipe) {
            return recipe.title.resolve(hungarian).contains(word, Qt::CaseInsensitive);
        });
    };
    std::optional<RecipeSummary> wanted;
    QString word;
    const QRegularExpression plainWord(QStringLiteral("^[A-Za-z]{5,}$"));
    for (const RecipeSummary &recipe : recipes) {
        for (const QString &part : recipe.title.resolve(hungarian).split(u' ')) {
            if (plainWord.match(part).hasMatch() && (!wanted || titlesHolding(part) < titlesHolding(word))) {
                wanted = recipe;
                word = part.toLower();
            }
        }
    }
    ASSERT_TRUE(wanted);
    type(QStringLiteral("recipe-search-field"), word);
    const auto cardIds = [&] {
        QStringList ids;
        for (const RecipeSummaryCard *card : library->grid()->visibleCards()) {
            ids << card->summary().id;
        }
        return ids;
    };
    ASSERT_TRUE(settleUntil([&] { return cardIds().size() < everything && cardIds().contains(wanted->id); }))
        << word.toStdString() << ": " << cardIds().join(u' ').toStdString();
    shot(QStringLiteral("1-library-search"));

    // Its page, and a new folder made from it.
    click(QStringLiteral("recipe-open-") + wanted->id);
    ASSERT_TRUE(settleUntil([&] { return router().location() == recipeDetailLocation(wanted->id); }));
    click(QStringLiteral("recipe-detail-save-to-folder"));
    click(QStringLiteral("collection-picker-new-folder"));
    type(QStringLiteral("collection-name-field"), QStringLiteral("Friday grill"));
    click(QStringLiteral("collection-dialog-create"));
    const auto folders = root().registry().get<RecipeCollectionRepository>();
    std::optional<RecipeCollection> made;
    ASSERT_TRUE(settleUntil([&] {
        auto *picker = shown<RecipeCollectionPicker>(QStringLiteral("recipe-collection-picker"));
        if (!picker) {
            return false;
        }
        for (const RecipeCollection &folder : runTask(folders->getCollections())) {
            if (folder.name == QStringLiteral("Friday grill") && picker->workingSet().contains(folder.id)) {
                made = folder;
            }
        }
        return made.has_value();
    }));
    shot(QStringLiteral("1-folder-picker"));
    click(QStringLiteral("collection-picker-done"));
    ASSERT_TRUE(settleUntil([&] { return !shown(QStringLiteral("recipe-collection-picker")); }));
    EXPECT_TRUE(runTask(folders->getCollectionIdsForRecipe(wanted->id)).contains(made->id));

    // The folder on the collection screen holds it; from there its page again.
    click(QStringLiteral("recipe-detail-back"));
    pickDestination(collectionDestination);
    FolderCard *folderTile = nullptr;
    ASSERT_TRUE(settleUntil([&] {
        for (FolderCard *tile : root().app()->window()->findChildren<FolderCard *>()) {
            if (tile->isVisible() && tile->collection().id == made->id) {
                folderTile = tile;
            }
        }
        return folderTile != nullptr;
    }));
    EXPECT_EQ(folderTile->displayName(), QStringLiteral("Friday grill"));
    EXPECT_TRUE(settleUntil([&] { return folderTile->countText() == QStringLiteral("1 recipe"); }))
        << folderTile->countText().toStdString();
    click(folderTile);
    ASSERT_TRUE(settleUntil([&] { return folderTile->isSelected(); }));
    shot(QStringLiteral("1-collection-folder"));
    click(QStringLiteral("recipe-open-") + wanted->id);
    ASSERT_TRUE(settleUntil([&] { return router().location() == recipeDetailLocation(wanted->id); }));

    // Planned for 19:00 tomorrow with its reminder.
    const QDate tomorrow = QDate::currentDate().addDays(1);
    const QDateTime serving(tomorrow, QTime(19, 0));
    planOpenRecipe(tomorrow, QTime(19, 0), QStringLiteral("1-timing-plan"));
    const std::optional<TimingPlan> plan = runTask(root().registry().get<TimingPlanRepository>()->load(wanted->id));
    ASSERT_TRUE(plan);
    EXPECT_EQ(plan->servingAtUtc(), serving.toUTC());
    EXPECT_TRUE(plan->reminderEnabled());

    // The agent holds the reminder for the cautious start, before the serving
    // time; nothing has been shown yet.
    const QString payload = QStringLiteral("timing-plan:") + wanted->id;
    ASSERT_TRUE(settleUntil([&] { return scheduled(payload).has_value(); }));
    EXPECT_TRUE(agentPending().contains(notificationIdForTimingPlan(wanted->id)));
    const ScheduledNotification reminder = *scheduled(payload);
    EXPECT_GT(reminder.dueAtUtc, QDateTime::currentDateTimeUtc());
    EXPECT_LT(reminder.dueAtUtc, serving.toUTC());
    EXPECT_TRUE(_server->notified.empty());
}

// 2. A cook's one-minute timer fires through the agent after the application
// quit; selecting it starts the application on that cook, which is finished,
// rated and given a photo; its log shows them with the heat curve.
TEST_F(LocalJourneyTest, ATimerFiresWhileTheAppIsClosedAndItsSelectionLeadsBackToTheCookAndItsLog)
{
    useAgentWithMovableClock();
    startApp();
    auto *library = waitFor<LibraryScreen>(QStringLiteral("library-screen"));
    ASSERT_NE(library, nullptr);
    ASSERT_TRUE(settleUntil([&] { return !library->grid()->visibleCards().isEmpty(); }));
    const QString recipeId = library->grid()->visibleCards().at(1)->summary().id;

    // Started from its page, past the five-item checklist.
    click(QStringLiteral("recipe-open-") + recipeId);
    click(QStringLiteral("recipe-detail-start-cook"));
    auto *checklist = waitFor(QStringLiteral("cook-preflight-sheet"));
    ASSERT_NE(checklist, nullptr);
    ASSERT_TRUE(settleUntil([&] { return shown(QStringLiteral("cook-preflight-item-"), true); }));
    const QList<ClickableWidget *> items = checklist->findChildren<ClickableWidget *>(
        QRegularExpression(QStringLiteral("^cook-preflight-item-")));
    ASSERT_EQ(items.size(), 5);
    for (ClickableWidget *item : items) {
        click(item);
        ASSERT_TRUE(settleUntil([&] { return item->isChecked(); })) << item->objectName().toStdString();
    }
    click(QStringLiteral("cook-preflight-start"));
    ASSERT_TRUE(settleUntil([&] { return router().location() == routes::cook && shown(QStringLiteral("cook-active")); }));
    const std::optional<ActiveCookSession> session =
        runTask(root().registry().get<CookSessionRepository>()->loadActiveSession());
    ASSERT_TRUE(session);
    EXPECT_EQ(session->recipeId(), recipeId);

    // The heat curve kept in the log, and two readings of a probe by hand.
    auto *keepCurve = waitFor<CookSwitch>(QStringLiteral("cook-probe-history-persistence"));
    ASSERT_NE(keepCurve, nullptr);
    click(keepCurve);
    ASSERT_TRUE(settleUntil([&] { return keepCurve->isOn(); }));
    // The second reading in a later second than the first one was saved, as
    // the newer one (on a slow machine typing can take past a second's end).
    qint64 lastSecond = 0;
    for (const char *celsius : {"48", "61"}) {
        ASSERT_TRUE(settleUntil([&] { return QDateTime::currentSecsSinceEpoch() > lastSecond; }));
        click(QStringLiteral("cook-probe-manual-add"));
        type(QStringLiteral("cook-probe-manual-value"), QString::fromLatin1(celsius));
        click(QStringLiteral("cook-probe-manual-save"));
        auto *reading = waitFor<TabularLabel>(QStringLiteral("cook-probe-temperature"));
        ASSERT_NE(reading, nullptr);
        ASSERT_TRUE(settleUntil([&] { return reading->text().startsWith(QString::fromLatin1(celsius)); }))
            << reading->text().toStdString();
        lastSecond = QDateTime::currentSecsSinceEpoch();
    }

    // A one-minute timer, which the agent keeps for its time.
    click(QStringLiteral("cook-add-timer"));
    auto *label = waitFor<QLineEdit>(QStringLiteral("cook-timer-label"));
    ASSERT_NE(label, nullptr);
    label->clear();
    type(QStringLiteral("cook-timer-label"), QStringLiteral("Wrap the ribs"));
    auto *minutes = waitFor<QLineEdit>(QStringLiteral("cook-timer-minutes"));
    ASSERT_NE(minutes, nullptr);
    minutes->clear();
    type(QStringLiteral("cook-timer-minutes"), QStringLiteral("1"));
    const QDateTime added = QDateTime::currentDateTimeUtc();
    click(QStringLiteral("cook-timer-create"));
    const auto timers = root().registry().get<CookTimerRepository>();
    QList<CookTimer> running;
    ASSERT_TRUE(settleUntil([&] { return !(running = runTask(timers->loadForSession(session->sessionId()))).isEmpty(); }));
    const QString timerId = running.front().timerId();
    const QString payload = QStringLiteral("cook-timer:") + timerId;
    ASSERT_TRUE(settleUntil([&] { return scheduled(payload).has_value(); }));
    EXPECT_TRUE(agentPending().contains(notificationIdForTimer(timerId)));
    EXPECT_GE(scheduled(payload)->dueAtUtc, added.addSecs(59));
    waitFor(QStringLiteral("cook-timer-") + timerId);
    shot(QStringLiteral("2-cook-with-timer"));

    // The application quits; a minute later by the agent's clock the timer
    // shows on the desktop, and selecting it starts the application with its
    // payload, on that cook.
    const std::optional<LaunchOptions> launched = fireWhileClosedAndSelect(payload, QStringLiteral("Wrap the ribs"));
    ASSERT_TRUE(launched.has_value()) << "no notification showed";
    startApp(*launched);
    ASSERT_TRUE(settleUntil([&] { return router().location() == routes::cook && shown(QStringLiteral("cook-active")); }));
    EXPECT_TRUE(waitFor(QStringLiteral("cook-timer-") + timerId));
    shot(QStringLiteral("2-cook-from-notification"));

    // Finished at its last step.
    for (int step = 0; step < 100 && !shown(QStringLiteral("cook-finish")); ++step) {
        click(QStringLiteral("cook-next"));
        QCoreApplication::processEvents();
        settleUntil([&] { return shown<QPushButton>(QStringLiteral("cook-next")) == nullptr ||
                                 shown<QPushButton>(QStringLiteral("cook-next"))->isEnabled(); });
    }
    click(QStringLiteral("cook-finish"));
    click(QStringLiteral("cook-finish-confirm"));
    ASSERT_TRUE(settleUntil([&] { return shown(QStringLiteral("cook-empty")); }));

    // Its log entry, from the planner: four flames and a photo.
    pickDestination(plannerDestination);
    click(QStringLiteral("cook-log-card-") + session->sessionId());
    ASSERT_TRUE(settleUntil([&] { return shown(QStringLiteral("cook-log-title")); }));
    click(QStringLiteral("cook-log-edit-reflection"));
    click(QStringLiteral("cook-rating-flame-4"));
    click(QStringLiteral("cook-log-save-reflection"));
    auto *rating = waitFor<QLabel>(QStringLiteral("cook-log-rating-caption"));
    ASSERT_NE(rating, nullptr);
    EXPECT_EQ(rating->text(), QStringLiteral("4 of 5 flames"));

    const QString picture = _work.filePath(QStringLiteral("ribs.jpg"));
    QFile jpeg(picture);
    ASSERT_TRUE(jpeg.open(QIODevice::WriteOnly));
    jpeg.write(test_images::encoded(640, 480, "JPG"));
    jpeg.close();
    click(QStringLiteral("cook-log-add-photo"));
    click(QStringLiteral("cook-log-source-file"));
    QFileDialog *dialog = nullptr;
    ASSERT_TRUE(settleUntil([&] {
        for (QWidget *top : QApplication::topLevelWidgets()) {
            if ((dialog = qobject_cast<QFileDialog *>(top)) && dialog->isVisible()) {
                return true;
            }
        }
        return false;
    }));
    auto *fileName = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
    ASSERT_NE(fileName, nullptr);
    fileName->setFocus();
    QTest::keyClicks(fileName, picture);
    QTest::keyClick(fileName, Qt::Key_Return);
    auto *count = waitFor<QLabel>(QStringLiteral("cook-log-photo-count"));
    ASSERT_NE(count, nullptr);
    EXPECT_TRUE(settleUntil([&] { return count->text() == QStringLiteral("1 of 6 photos"); }))
        << count->text().toStdString();

    // The heat curve.
    auto *curve = waitFor<ProbeHistoryCard>(QStringLiteral("cook-log-probe-history-0"));
    ASSERT_NE(curve, nullptr);
    // The log keeps a point a minute, the minute's newest reading (two when
    // the readings fell on both sides of a minute's end).
    const std::vector<TemperatureProbeHistoryPoint> &points = curve->chart()->points();
    ASSERT_FALSE(points.empty());
    EXPECT_LE(points.size(), 2u);
    EXPECT_EQ(points.back().celsius, 61.0);
    shot(QStringLiteral("2-cook-log"));
}

// 3. Two recipes planned for 18:00 become one grill event; its timeline takes
// a step check and sends its lines to the shopping list.
TEST_F(LocalJourneyTest, TwoRecipesAt18BecomeAGrillEventFollowedOnItsTimelineAndShopped)
{
    startApp();
    auto *library = waitFor<LibraryScreen>(QStringLiteral("library-screen"));
    ASSERT_NE(library, nullptr);
    ASSERT_TRUE(settleUntil([&] { return library->grid()->visibleCards().size() >= 2; }));
    const RecipeSummary first = library->grid()->visibleCards().at(0)->summary();
    const RecipeSummary second = library->grid()->visibleCards().at(1)->summary();
    const QDate tomorrow = QDate::currentDate().addDays(1);

    for (const RecipeSummary &recipe : {first, second}) {
        click(QStringLiteral("recipe-open-") + recipe.id);
        ASSERT_TRUE(settleUntil([&] { return router().location() == recipeDetailLocation(recipe.id); }));
        planOpenRecipe(tomorrow, QTime(18, 0));
        click(QStringLiteral("recipe-detail-back"));
        ASSERT_TRUE(settleUntil([&] { return router().location() == routes::discover; }));
    }

    // The planner shows them as one shared grill run at 18:00, saved as an event.
    pickDestination(plannerDestination);
    QWidget *run = waitFor(QStringLiteral("shared-grill-run-"), true);
    ASSERT_NE(run, nullptr);
    EXPECT_TRUE(waitFor(QStringLiteral("grill-run-item-") + first.id));
    EXPECT_TRUE(waitFor(QStringLiteral("grill-run-item-") + second.id));
    EXPECT_TRUE(labelsOf(run).contains(QStringLiteral("18:00"))) << labelsOf(run).toStdString();
    shot(QStringLiteral("3-planner-shared-run"));
    click(QStringLiteral("grill-run-save-event"));
    click(QStringLiteral("grill-event-create-confirm"));
    auto *open = waitFor<QPushButton>(QStringLiteral("grill-event-open-"), true);
    ASSERT_NE(open, nullptr);
    EXPECT_TRUE(settleUntil([&] { return message() == QStringLiteral("Grill event saved."); }))
        << message().toStdString();

    // Its timeline, followed by checking a step.
    click(open);
    auto *title = waitFor<QLabel>(QStringLiteral("grill-event-timeline-title"));
    ASSERT_NE(title, nullptr);
    auto *check = waitFor<ClickableWidget>(QStringLiteral("grill-event-step-check-"), true);
    ASSERT_NE(check, nullptr);
    auto *mark = check->findChild<GrillStepCheckMark *>();
    ASSERT_NE(mark, nullptr);
    EXPECT_FALSE(mark->isChecked());
    click(check);
    ASSERT_TRUE(settleUntil([&] { return mark->isChecked(); }));
    EXPECT_TRUE(settleUntil([&] { return labelsOf(check).contains(QStringLiteral("Manually marked as handled")); }))
        << labelsOf(check).toStdString();
    shot(QStringLiteral("3-event-timeline"));

    // The event's lines on the shopping list, named by both recipes.
    click(QStringLiteral("grill-event-add-shopping"));
    EXPECT_TRUE(settleUntil([&] { return message().endsWith(QStringLiteral(" ingredient line(s) added from this event.")); }))
        << message().toStdString();
    click(QStringLiteral("grill-event-open-shopping"));
    QWidget *list = waitFor(QStringLiteral("shopping-list-screen"));
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(waitFor(QStringLiteral("shopping-entry-"), true));
    const AppLocale english(QStringLiteral("en"));
    EXPECT_TRUE(settleUntil([&] {
        const QString listed = labelsOf(list);
        return listed.contains(first.title.resolve(english)) && listed.contains(second.title.resolve(english));
    })) << labelsOf(list).toStdString();
    shot(QStringLiteral("3-shopping-list"));
}

// 4. A run killed while it wrote a log photo left the photo's partial file,
// and one killed between storing a photo and adding its row left a photo no
// row refers to. The next start removes both once its first frame is on
// screen, without a photo added and without loading the photos module (and
// with it the picture libraries).
TEST_F(LocalJourneyTest, AStartRemovesThePhotoFilesAKilledRunLeftWithoutLoadingThePhotosModule)
{
    const QDir appData(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
    const QString entry = QStringLiteral("cook_log_photos/0123456789abcdef01234567/");
    const QStringList left{entry + QStringLiteral("cut.jpg.part"), entry + QStringLiteral("without-row.jpg")};
    ASSERT_TRUE(appData.mkpath(entry));
    for (const QString &name : left) {
        QFile file(appData.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("left by a killed run");
    }
    // The module stands beside the application, so a start could load it.
    ASSERT_TRUE(QFileInfo::exists(photosModuleBesideApp()));

    startApp();
    EXPECT_TRUE(settleUntil([&] {
        return std::none_of(left.begin(), left.end(), [&](const QString &name) { return appData.exists(name); });
    })) << "left in the store: "
        << QDir(appData.filePath(entry)).entryList(QDir::Files).join(u", ").toStdString();
    EXPECT_FALSE(appData.exists(entry)); // the entry folder they leave empty goes too

    QFile maps(QStringLiteral("/proc/self/maps"));
    ASSERT_TRUE(maps.open(QIODevice::ReadOnly));
    const QByteArray mapped = maps.readAll();
    for (const QByteArray &module :
         {QFileInfo(photosModuleBesideApp()).fileName().toUtf8(), QByteArray("libjpeg"), QByteArray("libexif")}) {
        EXPECT_FALSE(mapped.contains(module)) << module.toStdString() << " is loaded";
    }
}

} // namespace
