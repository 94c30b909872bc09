// The account journeys on an X server, by the pointer and the keyboard alone:
// two machines that sign in through the browser and meet over one grill
// event, and an account exported and erased with this device's history.
// Each machine is the whole application over a home and keyring of its own
// (journeys_accounts_dbus/machine.h); what happened is read from the screen
// and from each machine's database file. The surfaces only an account shows
// (the synced installations and their removal question, the erasure dialog,
// the conflict's comparison and confirmation) are each dismissed first and
// confirmed after, by keyboard and by mouse.

#include "journeys_accounts_dbus/machine.h"
#include "journeys_x11_dbus/x11_journey.h"
#include "other_program.h"

#include "app/pyrello_app.h"
#include "core/registry.h"
#include "data/repositories/recipe_repository.h"
#include "ui/core/widgets/navigation_destinations.h"
#include "ui/core/widgets/segmented_button.h"
#include "ui/settings/widgets/account_erasure_settings_card.h"

#include "support/stored_rows.h"
#include "support/task_helpers.h"
#include "support/ui_test_setup.h"
#include "support/window_driver.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLayout>
#include <QLineEdit>
#include <QMainWindow>
#include <QWindow>

#include <gtest/gtest.h>

namespace {

namespace hand = x11_input;

QString q(const char *text)
{
    return QString::fromUtf8(text);
}

class AccountJourneyOnX11 : public X11Journey
{
protected:
    static void SetUpTestSuite() { keyringStart = AccountServers::startKeyring(); }
    static void TearDownTestSuite() { AccountServers::stopKeyring(); }

    void SetUp() override
    {
        X11Journey::SetUp();
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        ASSERT_EQ(keyringStart, QString());
        // Below the application's window (1280 x 800 at the top left).
        other = std::make_unique<OtherProgram>(QPoint(1000, 820));
        ASSERT_TRUE(other->isShown()) << "another program's window never showed";
    }

    void TearDown() override
    {
        // A journey that failed leaves a picture of the window it failed on
        // (see Machine::shot()).
        for (Machine *machine : {&a, &b}) {
            if (machine->isRunning()) {
                if (HasFailure()) {
                    machine->shot(q("failed-") + q(::testing::UnitTest::GetInstance()->current_test_info()->name()));
                }
                machine->stop();
            }
        }
        other.reset();
        X11Journey::TearDown();
    }

    // Starts the machine's application at the library and waits until its
    // window shows and has the keyboard.
    static void startOnScreen(Machine &machine)
    {
        ASSERT_NO_FATAL_FAILURE(machine.start());
        QMainWindow *window = machine.window();
        ASSERT_TRUE(hand::runUntil([&] {
            return window->isVisible() && window->windowHandle() && window->windowHandle()->isExposed();
        })) << "the window never showed on the X server";
        // Clicked into, as a person starts using a program's new window (no
        // window manager gives it the keyboard).
        ASSERT_NO_FATAL_FAILURE(goTo(q("discover")));
        ASSERT_TRUE(hand::runUntil([&] { return window->isActiveWindow(); }))
            << "the click did not activate the window";
    }

    // The shell's destination `id` ("settings", "planner", …) on its rail or bar.
    static NavigationDestinationItem *destination(const QString &id)
    {
        for (QWidget *top : QApplication::topLevelWidgets()) {
            for (auto *item : top->findChildren<NavigationDestinationItem *>()) {
                if (item->isVisible() && item->id() == id) {
                    return item;
                }
            }
        }
        return nullptr;
    }
    static QString destinationLabel(const QString &id)
    {
        NavigationDestinationItem *item = destination(id);
        return item ? item->label() : QString();
    }
    // Picks it.
    static void goTo(const QString &id)
    {
        NavigationDestinationItem *item = nullptr;
        ASSERT_TRUE(hand::runUntil([&] { return (item = destination(id)) != nullptr; }))
            << "no destination " << id.toStdString();
        hand::click(item);
    }

    // Leaves the application for the other program's window and comes back
    // by picking the destination `id`: the return to the window syncs.
    void leaveAndReturnTo(const QString &id)
    {
        ASSERT_TRUE(other->clickInto()) << "the other program never took the keyboard";
        ASSERT_TRUE(hand::runUntil([] { return QGuiApplication::applicationState() != Qt::ApplicationActive; }))
            << "the application stayed the active one";
        ASSERT_NO_FATAL_FAILURE(goTo(id));
        ASSERT_TRUE(hand::runUntil([] { return QGuiApplication::applicationState() == Qt::ApplicationActive; }))
            << "the click did not bring the application back";
    }

    // Signs in with the account card of the settings; the browser signs the
    // provider's account in and lands on the app's loopback page.
    void signIn()
    {
        ASSERT_NO_FATAL_FAILURE(goTo(q("settings")));
        hand::click(q("account-sign-in"));
        ASSERT_TRUE(hand::waitVisible(q("account-sign-out"))) << window_driver::message().toStdString();
        EXPECT_EQ(servers.browserRelay.browser.landingStatus, 200);
    }

    // The cards the settings page shows, top to bottom.
    static QStringList settingsCards()
    {
        QStringList cards;
        QWidget *content = hand::visible(q("settings-content"));
        for (int i = 0; content && i < content->layout()->count(); ++i) {
            const QWidget *card = content->layout()->itemAt(i)->widget();
            if (card && card->isVisible() && card->objectName().endsWith(q("-card"))) {
                cards << card->objectName();
            }
        }
        return cards;
    }

    // Whether the settings show the account signed in, once they are shown.
    static bool showsSignedIn()
    {
        return hand::runUntil([] { return hand::visible(q("account-sign-out")) != nullptr; });
    }

    static QList<QStringList> rows(const Machine &machine, const QString &sql)
    {
        QString error;
        const QList<QStringList> found = storedRows(machine.databaseFile(), sql, &error);
        EXPECT_TRUE(error.isEmpty()) << sql.toStdString() << ": " << error.toStdString();
        return found;
    }
    static int count(const Machine &machine, const QString &sql)
    {
        return rows(machine, q("SELECT COUNT(*) FROM (") + sql + q(")")).value(0).value(0).toInt();
    }
    // The changes the machine has not sent to the account yet.
    static int unsent(const Machine &machine)
    {
        return count(machine, q("SELECT 1 FROM pending_favorite_operations UNION ALL "
                                "SELECT 1 FROM pending_recipe_collection_operations UNION ALL "
                                "SELECT 1 FROM pending_grill_event_operations"));
    }
    // This installation's identity for the signed-in account, as stored.
    static QString deviceId(const Machine &machine)
    {
        return rows(machine, q("SELECT value FROM app_metadata WHERE key = 'device_id' AND account_scope <> ''"))
            .value(0)
            .value(0);
    }
    // The serving time stored for the event, in seconds since the epoch.
    static qint64 servingOf(const Machine &machine, const QString &eventId)
    {
        return rows(machine, q("SELECT serving_at_utc FROM grill_events WHERE event_id = '%1'").arg(eventId))
            .value(0)
            .value(0)
            .toLongLong();
    }

    // The tile of the synced installation `id` in the devices card.
    static QString deviceTile(const QString &id)
    {
        return q("sync-device-")
               + QString::fromLatin1(QCryptographicHash::hash(id.toUtf8(), QCryptographicHash::Sha256).toHex());
    }

    // Marks the recipe a favorite on its card in the library.
    static void favoriteInLibrary(const Machine &machine, const QString &recipeId)
    {
        ASSERT_NO_FATAL_FAILURE(goTo(q("discover")));
        hand::click(q("favorite-toggle-") + recipeId);
        ASSERT_TRUE(hand::runUntil([&] {
            return count(machine,
                         q("SELECT 1 FROM favorite_states WHERE recipe_id = '%1' AND is_favorite = 1").arg(recipeId))
                   == 1;
        }));
    }

    // Opens the recipe's page from the library, plans it for tomorrow at
    // 18:00 through its timing sheet (the reminder as it comes) and goes back
    // to the library.
    void planTomorrowAt18(const QString &recipeId)
    {
        ASSERT_NO_FATAL_FAILURE(goTo(q("discover")));
        hand::click(q("recipe-open-") + recipeId);
        clickToOpen(q("recipe-detail-plan-timing"), q("timing-plan-sheet"));
        chooseServing(QDate::currentDate().addDays(1), QTime(18, 0));
        ASSERT_FALSE(HasFatalFailure());
        hand::click(q("timing-plan-save"));
        ASSERT_TRUE(hand::runUntil([] { return !hand::visible(q("timing-plan-sheet")); }));
        ASSERT_NO_FATAL_FAILURE(leaveRecipePage());
    }
    static void leaveRecipePage()
    {
        hand::click(q("recipe-detail-back"));
        ASSERT_TRUE(hand::runUntil([] { return !hand::visible(q("recipe-detail-back")); }));
    }

    // Opens the event's timeline from the planner.
    static void openTimeline(const QString &eventId)
    {
        ASSERT_NO_FATAL_FAILURE(goTo(q("planner")));
        clickToOpen(q("grill-event-open-") + eventId, q("grill-event-timeline-hero"));
        ASSERT_TRUE(hand::waitVisible(q("grill-event-timeline-hero")));
    }
    static void leaveTimeline()
    {
        hand::click(q("grill-event-timeline-back"));
        ASSERT_TRUE(hand::runUntil([] { return !hand::visible(q("grill-event-timeline-hero")); }));
    }
    // Whether the open timeline comes to show `time` as its serving time.
    static ::testing::AssertionResult timelineShows(const char *time)
    {
        if (hand::runUntil([&] {
                QWidget *hero = hand::visible(q("grill-event-timeline-hero"));
                return hero && window_driver::labelsOf(hero).contains(q(time));
            })) {
            return ::testing::AssertionSuccess();
        }
        return ::testing::AssertionFailure()
               << "the timeline shows "
               << window_driver::labelsOf(hand::visible(q("grill-event-timeline-hero"))).toStdString();
    }
    // Moves the open timeline's whole schedule `minutes` later.
    static void shiftSchedule(int minutes)
    {
        clickToOpen(q("grill-event-shift-schedule"), q("grill-event-shift-dialog"));
        hand::click(q("grill-event-shift-") + QString::number(minutes));
        hand::click(q("grill-event-shift-confirm"));
        ASSERT_TRUE(hand::runUntil([] { return !hand::visible(q("grill-event-shift-dialog")); }));
    }

    static qint64 tomorrowAt(int hour, int minute)
    {
        return QDateTime(QDate::currentDate().addDays(1), QTime(hour, minute)).toSecsSinceEpoch();
    }

    static inline QString keyringStart;
    AccountServers servers;
    Machine a{q("a")};
    Machine b{q("b")};
    std::unique_ptr<OtherProgram> other;
};

TEST_F(AccountJourneyOnX11, WhatOneMachineSavesTheOtherShowsAndAnEditOnBothIsOneConflictResolvedOnTheSecond)
{
    // Machine A: signed in; its installation listed as this one.
    ASSERT_NO_FATAL_FAILURE(startOnScreen(a));
    ASSERT_NO_FATAL_FAILURE(signIn());
    QStringList signedInCards;
    ASSERT_TRUE(hand::runUntil([&] {
        signedInCards = settingsCards();
        return signedInCards.contains(q("account-erasure-card"));
    })) << signedInCards.join(u' ').toStdString();
    EXPECT_EQ(signedInCards.first(), q("account-settings-card"));
    QString deviceA;
    ASSERT_TRUE(hand::runUntil([&] { return !(deviceA = deviceId(a)).isEmpty(); }));
    QWidget *tileA = hand::waitVisible(deviceTile(deviceA));
    ASSERT_NE(tileA, nullptr) << "the devices card does not list this installation";
    EXPECT_TRUE(hand::runUntil([&] {
        QWidget *chip = tileA->findChild<QWidget *>(q("sync-device-current"));
        return chip && chip->isVisible();
    }));

    // A favorite from the library, a folder made from a recipe's page, and
    // two recipes at 18:00 saved as one grill event.
    const QList<RecipeSummary> catalog = runTask(a.registry().get<RecipeRepository>()->fetchRecipeSummaries());
    ASSERT_GE(catalog.size(), 4);
    const QString favorite = catalog.at(2).id;
    const QString filed = catalog.at(3).id;
    ASSERT_NO_FATAL_FAILURE(favoriteInLibrary(a, favorite));

    hand::click(q("recipe-open-") + filed);
    clickToOpen(q("recipe-detail-save-to-folder"), q("collection-picker-new-folder"));
    hand::click(q("collection-picker-new-folder"));
    hand::typeInto(q("collection-name-field"), q("Smoke house"));
    hand::click(q("collection-dialog-create"));
    ASSERT_TRUE(hand::runUntil([&] {
        return count(a, q("SELECT 1 FROM recipe_collections c JOIN recipe_collection_items i ON i.collection_id = "
                          "c.collection_id WHERE c.name = 'Smoke house' AND i.recipe_id = '%1'")
                            .arg(filed))
               == 1;
    }));
    hand::click(q("collection-picker-done"));
    ASSERT_TRUE(hand::runUntil([] { return !hand::visible(q("recipe-collection-picker")); }));
    ASSERT_NO_FATAL_FAILURE(leaveRecipePage());

    ASSERT_NO_FATAL_FAILURE(planTomorrowAt18(catalog.at(0).id));
    ASSERT_NO_FATAL_FAILURE(planTomorrowAt18(catalog.at(1).id));
    ASSERT_NO_FATAL_FAILURE(goTo(q("planner")));
    clickToOpen(q("grill-run-save-event"), q("grill-event-create-confirm"));
    hand::click(q("grill-event-create-confirm"));
    QWidget *open = hand::waitVisible(q("grill-event-open-"), true);
    ASSERT_NE(open, nullptr);
    const QString eventId = open->objectName().mid(q("grill-event-open-").size());
    ASSERT_EQ(servingOf(a, eventId), tomorrowAt(18, 0));

    // Away and back: everything goes to the account.
    ASSERT_NO_FATAL_FAILURE(leaveAndReturnTo(q("planner")));
    ASSERT_TRUE(hand::runUntil([&] { return unsent(a) == 0; })) << unsent(a) << " changes not sent";
    a.stop();

    // Machine B: signed out until the person signs in there; back from
    // another program, the account's favorite, folder and event come down.
    ASSERT_NO_FATAL_FAILURE(startOnScreen(b));
    ASSERT_NO_FATAL_FAILURE(signIn());
    ASSERT_NO_FATAL_FAILURE(leaveAndReturnTo(q("collection")));
    ASSERT_TRUE(hand::runUntil([&] {
        return count(b, q("SELECT 1 FROM favorite_states WHERE recipe_id = '%1' AND is_favorite = 1").arg(favorite))
                   == 1
               && count(b, q("SELECT 1 FROM recipe_collections WHERE name = 'Smoke house'")) == 1
               && count(b, q("SELECT 1 FROM grill_events WHERE event_id = '%1'").arg(eventId)) == 1;
    })) << "the account's favorite, folder and event did not come to B";
    ASSERT_TRUE(hand::waitVisible(q("favorite-toggle-") + favorite)) << "the favorite does not show on B";
    QWidget *folder = nullptr;
    ASSERT_TRUE(hand::runUntil([&] {
        folder = nullptr;
        for (QWidget *tile : b.window()->findChildren<QWidget *>()) {
            if (tile->isVisible() && tile->accessibleName().startsWith(q("Smoke house"))) {
                folder = tile;
            }
        }
        return folder != nullptr;
    })) << "the folder does not show on B";
    hand::click(folder);
    EXPECT_TRUE(hand::waitVisible(q("favorite-toggle-") + filed)) << "the folder came without its recipe";

    // B's devices card lists A's installation beside its own. Detaching A is
    // asked first; Escape keeps it.
    ASSERT_NO_FATAL_FAILURE(goTo(q("settings")));
    QString deviceB;
    ASSERT_TRUE(hand::runUntil([&] { return !(deviceB = deviceId(b)).isEmpty(); }));
    ASSERT_NE(deviceB, deviceA);
    ASSERT_TRUE(hand::waitVisible(deviceTile(deviceB)));
    ASSERT_TRUE(hand::waitVisible(deviceTile(deviceA))) << "B does not list A's installation";
    const QString detachA = q("detach-device-") + deviceTile(deviceA).mid(q("sync-device-").size());
    clickToOpen(detachA, q("sync-device-detach-dialog"));
    ASSERT_TRUE(hand::waitVisible(q("sync-device-detach-confirm")));
    hand::key(Qt::Key_Escape);
    ASSERT_TRUE(hand::runUntil([] { return !hand::visible(q("sync-device-detach-dialog")); }));
    EXPECT_TRUE(hand::visible(deviceTile(deviceA))) << "A's installation went though the question was dismissed";
    EXPECT_FALSE(hand::visible(q("sync-device-action-message")));
    EXPECT_EQ(deviceId(b), deviceB);
    EXPECT_TRUE(showsSignedIn());

    // Timing plans stay on the device they were made on: the event shows
    // on B's planner once B has plans of its recipes too.
    ASSERT_NO_FATAL_FAILURE(planTomorrowAt18(catalog.at(0).id));
    ASSERT_NO_FATAL_FAILURE(planTomorrowAt18(catalog.at(1).id));
    ASSERT_NO_FATAL_FAILURE(openTimeline(eventId));
    EXPECT_TRUE(timelineShows("18:00"));

    // Both edit the event: B first, before it syncs again; then A, which
    // syncs its edit first.
    ASSERT_NO_FATAL_FAILURE(shiftSchedule(30));
    EXPECT_TRUE(timelineShows("18:30"));
    EXPECT_TRUE(hand::runUntil([&] { return servingOf(b, eventId) == tomorrowAt(18, 30); }));
    b.stop();

    // Started again signed in, A's settings stand as they did after the sign-in.
    ASSERT_NO_FATAL_FAILURE(startOnScreen(a));
    ASSERT_NO_FATAL_FAILURE(goTo(q("settings")));
    EXPECT_TRUE(hand::runUntil([&] { return settingsCards() == signedInCards; }))
        << settingsCards().join(u' ').toStdString() << " instead of " << signedInCards.join(u' ').toStdString();
    a.shot(q("settings-after-restart"));
    ASSERT_NO_FATAL_FAILURE(openTimeline(eventId));
    ASSERT_NO_FATAL_FAILURE(shiftSchedule(15));
    EXPECT_TRUE(timelineShows("18:15"));
    ASSERT_NO_FATAL_FAILURE(leaveTimeline());
    ASSERT_NO_FATAL_FAILURE(leaveAndReturnTo(q("planner")));
    ASSERT_TRUE(hand::runUntil([&] { return unsent(a) == 0; })) << unsent(a) << " changes not sent";
    ASSERT_TRUE(hand::waitVisible(q("grill-event-open-") + eventId));
    EXPECT_FALSE(hand::visible(q("grill-event-conflicts-section"))) << "A's edit went first and meets nothing";
    EXPECT_EQ(count(a, q("SELECT 1 FROM grill_event_conflicts")), 0);
    a.stop();

    // B again: its edit meets A's. One conflict on the planner.
    ASSERT_NO_FATAL_FAILURE(startOnScreen(b));
    ASSERT_NO_FATAL_FAILURE(leaveAndReturnTo(q("planner")));
    ASSERT_TRUE(hand::runUntil([&] { return count(b, q("SELECT 1 FROM grill_event_conflicts")) == 1; }))
        << "no conflict stored on B";
    const QString review = q("grill-event-conflict-review-") + eventId;
    ASSERT_TRUE(hand::waitVisible(review));
    EXPECT_EQ(visibleCount(q("grill-event-conflict-review-")), 1);

    // The comparison, opened with the mouse and dismissed with Escape: the
    // conflict stays.
    clickToOpen(review, q("grill-event-conflict-comparison"));
    QWidget *mine = hand::waitVisible(q("grill-event-conflict-local-version"));
    QWidget *theirs = hand::waitVisible(q("grill-event-conflict-remote-version"));
    ASSERT_TRUE(mine && theirs);
    EXPECT_TRUE(window_driver::labelsOf(mine).contains(q("18:30"))) << window_driver::labelsOf(mine).toStdString();
    EXPECT_TRUE(window_driver::labelsOf(theirs).contains(q("18:15"))) << window_driver::labelsOf(theirs).toStdString();
    hand::key(Qt::Key_Escape);
    ASSERT_TRUE(hand::runUntil([] { return !hand::visible(q("grill-event-conflict-comparison")); }));
    EXPECT_EQ(count(b, q("SELECT 1 FROM grill_event_conflicts")), 1);
    EXPECT_EQ(servingOf(b, eventId), tomorrowAt(18, 30));

    // Opened again from the keyboard (the focus went back to its button),
    // "Keep mine" taken with Return, and its question dismissed with the
    // mouse: still one conflict.
    ASSERT_TRUE(hand::runUntil([&] {
        return QApplication::focusWidget() && QApplication::focusWidget()->objectName() == review;
    })) << "the focus is not back on the review button";
    hand::key(Qt::Key_Space);
    ASSERT_TRUE(hand::waitVisible(q("grill-event-conflict-comparison")));
    ASSERT_TRUE(hand::runUntil([] {
        return QApplication::focusWidget()
               && QApplication::focusWidget()->objectName() == q("grill-event-conflict-keep-local");
    }));
    hand::key(Qt::Key_Return);
    ASSERT_TRUE(hand::waitVisible(q("grill-event-conflict-confirmation")));
    hand::click(q("grill-event-conflict-confirm-cancel"));
    ASSERT_TRUE(hand::runUntil([] { return !hand::visible(q("grill-event-conflict-confirmation")); }));
    EXPECT_EQ(count(b, q("SELECT 1 FROM grill_event_conflicts")), 1);
    EXPECT_TRUE(hand::waitVisible(review));

    // Resolved with the mouse, confirmed with Return: B's version is kept.
    clickToOpen(review, q("grill-event-conflict-comparison"));
    hand::click(q("grill-event-conflict-keep-local"));
    ASSERT_TRUE(hand::waitVisible(q("grill-event-conflict-confirmation")));
    hand::key(Qt::Key_Return);
    ASSERT_TRUE(hand::runUntil([] { return !hand::visible(q("grill-event-conflicts-section")); }))
        << "the conflict stayed: " << window_driver::message().toStdString();
    EXPECT_EQ(count(b, q("SELECT 1 FROM grill_event_conflicts")), 0);
    ASSERT_NO_FATAL_FAILURE(leaveAndReturnTo(q("planner")));
    ASSERT_TRUE(hand::runUntil([&] { return unsent(b) == 0; })) << unsent(b) << " changes not sent";
    EXPECT_EQ(servingOf(b, eventId), tomorrowAt(18, 30));
    ASSERT_NO_FATAL_FAILURE(openTimeline(eventId));
    EXPECT_TRUE(timelineShows("18:30"));
    b.stop();

    // A takes B's choice with its next return to the window.
    ASSERT_NO_FATAL_FAILURE(startOnScreen(a));
    ASSERT_NO_FATAL_FAILURE(leaveAndReturnTo(q("planner")));
    EXPECT_TRUE(hand::runUntil([&] { return servingOf(a, eventId) == tomorrowAt(18, 30); }));
    ASSERT_NO_FATAL_FAILURE(openTimeline(eventId));
    EXPECT_TRUE(timelineShows("18:30"));
    ASSERT_NO_FATAL_FAILURE(leaveTimeline());
    ASSERT_TRUE(hand::waitVisible(q("grill-event-open-") + eventId));
    EXPECT_FALSE(hand::visible(q("grill-event-conflicts-section")));

    // A detaches B, confirming its question from the keyboard (it opens on
    // Cancel): B's installation leaves the list; A stays signed in with its own.
    ASSERT_NO_FATAL_FAILURE(goTo(q("settings")));
    ASSERT_TRUE(hand::waitVisible(deviceTile(deviceB))) << "A does not list B's installation";
    clickToOpen(q("detach-device-") + deviceTile(deviceB).mid(q("sync-device-").size()),
                q("sync-device-detach-dialog"));
    ASSERT_TRUE(hand::waitVisible(q("sync-device-detach-confirm")));
    hand::key(Qt::Key_Tab);
    ASSERT_TRUE(hand::runUntil([&] {
        return QApplication::focusWidget() && QApplication::focusWidget()->objectName() == q("sync-device-detach-confirm");
    }));
    hand::key(Qt::Key_Return);
    EXPECT_TRUE(hand::runUntil([&] { return !hand::visible(deviceTile(deviceB)); }))
        << "B's installation is still listed: "
        << window_driver::labelsOf(hand::visible(q("sync-devices-card"))).toStdString();
    EXPECT_TRUE(hand::waitVisible(q("sync-device-action-message")));
    EXPECT_TRUE(hand::waitVisible(deviceTile(deviceA)));
    EXPECT_EQ(deviceId(a), deviceA);
    EXPECT_TRUE(showsSignedIn());
    a.stop();
}

TEST_F(AccountJourneyOnX11, AnExportedAccountIsErasedWithThisDevicesHistoryKeepingLanguageAndTheme)
{
    ASSERT_NO_FATAL_FAILURE(startOnScreen(a));
    // English and dark, picked in the settings (the system's language here is
    // neither English nor Hungarian, so the app speaks Hungarian).
    ASSERT_NO_FATAL_FAILURE(goTo(q("settings")));
    for (const char *choice : {"settings-language-segmented", "settings-theme-segmented"}) {
        auto *segmented = hand::waitVisible<SegmentedButton>(q(choice));
        ASSERT_NE(segmented, nullptr);
        ASSERT_GE(segmented->count(), 3);
        hand::click(segmented->segment(2));
    }
    ASSERT_TRUE(hand::runUntil([&] {
        return rows(a, q("SELECT locale_code, theme_mode FROM app_preferences"))
               == QList<QStringList>{{q("en"), q("dark")}};
    })) << "English and dark are not stored";
    EXPECT_TRUE(hand::runUntil([] { return destinationLabel(q("settings")) == q("Settings"); }));

    // Signed in, with a favorite that syncs, and history of this device: a
    // timing plan and the shopping list.
    ASSERT_NO_FATAL_FAILURE(signIn());
    const QList<RecipeSummary> catalog = runTask(a.registry().get<RecipeRepository>()->fetchRecipeSummaries());
    ASSERT_GE(catalog.size(), 2);
    const QString favorite = catalog.at(1).id;
    const QString planned = catalog.at(0).id;
    ASSERT_NO_FATAL_FAILURE(favoriteInLibrary(a, favorite));
    ASSERT_NO_FATAL_FAILURE(planTomorrowAt18(planned));
    hand::click(q("recipe-open-") + planned);
    hand::click(q("recipe-detail-add-shopping"));
    ASSERT_TRUE(hand::runUntil([&] { return count(a, q("SELECT 1 FROM shopping_list_items")) > 0; }));
    ASSERT_NO_FATAL_FAILURE(leaveRecipePage());
    ASSERT_NO_FATAL_FAILURE(leaveAndReturnTo(q("settings")));
    ASSERT_TRUE(hand::runUntil([&] { return unsent(a) == 0; })) << unsent(a) << " changes not sent";
    const auto history = [&] {
        return QList<int>{count(a, q("SELECT 1 FROM favorite_states WHERE is_favorite = 1")),
                          count(a, q("SELECT 1 FROM timing_plans")),
                          count(a, q("SELECT 1 FROM shopping_list_items")) > 0};
    };
    ASSERT_EQ(history(), (QList<int>{1, 1, 1}));

    // The complete export, through the settings card.
    hand::click(q("account-export-complete"));
    ASSERT_TRUE(hand::runUntil([&] { return !a.exportSaver()->savedPaths().isEmpty(); }))
        << window_driver::labelsOf(hand::visible(q("account-export-status"))).toStdString();
    ASSERT_TRUE(hand::runUntil([] { return !hand::visible(q("account-export-progress")); }));
    EXPECT_GT(QFileInfo(a.exportSaver()->savedPaths().constLast()).size(), 0);

    // The erasure dialog, opened with the mouse, "erase on this device"
    // picked and the word typed, then dismissed with Escape: nothing erased.
    clickToOpen(q("account-erasure-open"), q("account-erasure-dialog"));
    hand::click(q("account-erasure-erase-device"));
    hand::typeInto(q("account-erasure-confirmation"), AccountErasureDialog::confirmationWord());
    hand::key(Qt::Key_Escape);
    ASSERT_TRUE(hand::runUntil([] { return !hand::visible(q("account-erasure-dialog")); }));
    EXPECT_TRUE(showsSignedIn());
    EXPECT_EQ(history(), (QList<int>{1, 1, 1}));

    // Opened again from the keyboard (the focus went back to its button),
    // "erase on this device" reached with the arrow key, the word typed and
    // Return pressed; the erasure signs in again at the provider.
    ASSERT_TRUE(hand::runUntil([] {
        return QApplication::focusWidget() && QApplication::focusWidget()->objectName() == q("account-erasure-open");
    })) << "the focus is not back on the erasure button";
    const qsizetype authorizations = servers.provider.authorizationRequests().size();
    hand::key(Qt::Key_Space);
    ASSERT_TRUE(hand::waitVisible(q("account-erasure-dialog")));
    ASSERT_TRUE(hand::runUntil([] {
        return QApplication::focusWidget() && QApplication::focusWidget()->objectName() == q("account-erasure-keep");
    }));
    hand::key(Qt::Key_Down);
    ASSERT_TRUE(hand::runUntil([] {
        return QApplication::focusWidget()
               && QApplication::focusWidget()->objectName() == q("account-erasure-erase-device");
    }));
    hand::key(Qt::Key_Space);
    hand::key(Qt::Key_Tab);
    auto *word = hand::waitVisible<QLineEdit>(q("account-erasure-confirmation"));
    ASSERT_NE(word, nullptr);
    ASSERT_TRUE(hand::runUntil([&] { return word->hasFocus(); })) << "Tab did not reach the word's field";
    hand::type(AccountErasureDialog::confirmationWord());
    hand::key(Qt::Key_Return);
    ASSERT_TRUE(hand::waitVisible(q("account-erasure-completed")))
        << window_driver::labelsOf(hand::visible(q("account-erasure-failure"))).toStdString();
    EXPECT_EQ(servers.provider.authorizationRequests().size(), authorizations + 1);
    hand::key(Qt::Key_Return);
    ASSERT_TRUE(hand::runUntil([] { return !hand::visible(q("account-erasure-dialog")); }));

    // Signed out, this device's history gone.
    EXPECT_TRUE(hand::waitVisible(q("account-sign-in")));
    EXPECT_EQ(history(), (QList<int>{0, 0, 0}));
    for (const char *table : {"recipe_collection_items", "grill_events"}) {
        EXPECT_EQ(count(a, q("SELECT 1 FROM ") + q(table)), 0) << table;
    }
    a.stop();
    EXPECT_TRUE(a.keyring().isEmpty()) << a.keyring().keys().join(u", ").toStdString();

    // The next start is in English and dark, signed out.
    prepareUiForTest(q("hu"));
    ASSERT_NO_FATAL_FAILURE(startOnScreen(a));
    ASSERT_NO_FATAL_FAILURE(goTo(q("settings")));
    EXPECT_TRUE(hand::waitVisible(q("account-sign-in")));
    EXPECT_EQ(destinationLabel(q("settings")), q("Settings"));
    EXPECT_LT(a.window()->palette().color(QPalette::Window).lightness(), 128) << "the window is not dark";
    EXPECT_EQ(rows(a, q("SELECT locale_code, theme_mode FROM app_preferences")),
              (QList<QStringList>{{q("en"), q("dark")}}));
    a.stop();
}

} // namespace
