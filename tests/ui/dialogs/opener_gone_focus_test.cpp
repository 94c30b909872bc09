/*
 * Closes dialogs and sheets over the planner, cook, settings and library pages, and checks where
 * the focus lands, above all when the control that opened them has been hidden or removed by the
 * answer. Each test focuses an opener found by its object name, plays input through
 * `playInsideLoop`, and gives the expected resting place of the focus as the end condition. The
 * planner and settings tests run over fakes that they fill or signal themselves, so the change
 * that removes the opener comes at a chosen step. Widgets are looked up by name again at each use,
 * because pages may rebuild them.
 */
#include "input_in_loop.h"
#include "ui/core/shell/app_router.h"
#include "routing/route_paths.h"
#include "support/ui_test_setup.h"
#include "ui/collection/collection_card_actions.h"
#include "ui/collection/collection_test_support.h"
#include "ui/cook/cook_screen.h"
#include "ui/library/library_screen.h"
#include "ui/cook_view_models/cook_session_test_support.h"
#include "ui/planner/planner_screen.h"
#include "ui/settings/settings_screen.h"
#include "ui/settings/view_models/app_settings_view_model.h"
#include "ui/settings/view_models/auth_view_model.h"
#include "ui/planner_conflicts/fake_grill_event_sync.h"
#include "ui/planner_hub/hub_fakes.h"

#include "ui/settings/fake_preferences_store.h"
#include "ui/settings/settings_screen_models.h"

#include "support/fake_account_erasure_coordinator.h"
#include "support/fake_auth_gateway.h"
#include "support/fake_profile_services.h"
#include "support/task_helpers.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using namespace input_in_loop;

// The focused widget and its named containers, for a failure's message.
QString focusName()
{
    // Walks outwards from the focused widget. That widget is listed even without a name, by its
    // class, while unnamed containers are skipped: an unnamed QLineEdit inside "dialog" inside
    // "page" gives "QLineEdit in dialog in page".
    QStringList names;
    for (const QWidget *widget = QApplication::focusWidget(); widget; widget = widget->parentWidget()) {
        if (!widget->objectName().isEmpty() || names.isEmpty()) {
            names << (widget->objectName().isEmpty() ? QString::fromLatin1(widget->metaObject()->className())
                                                     : widget->objectName());
        }
    }
    // The list is empty only when no widget has the focus.
    return names.isEmpty() ? QStringLiteral("nothing") : names.join(QStringLiteral(" in "));
}

// The focus holds inside the visible widget `part`, on anything but `gone`.
std::function<bool()> focusInside(const QString &part, const QString &gone)
{
    // The names are captured by value because the predicate outlives this call. It needs the
    // widget `gone` to have disappeared, so a focus that has not moved off the opener yet does not
    // end the run too early.
    return [part, gone] {
        QWidget *scope = shown(part);
        QWidget *focused = QApplication::focusWidget();
        return scope && focused && scope->isAncestorOf(focused) && focused->isVisible()
               && focused->objectName() != gone && !shown(gone);
    };
}

// The visible widget whose name starts with `prefix`.
QWidget *shownStartingWith(const QString &prefix)
{
    // `allWidgets` has no defined order, so with several matches any one of them may come back;
    // callers take the exact name from the result and use that from then on.
    for (QWidget *widget : QApplication::allWidgets()) {
        if (widget->objectName().startsWith(prefix) && widget->isVisible()) {
            return widget;
        }
    }
    return nullptr;
}

// A real planner page: the dialog's opener goes away with what it confirmed,
// and the focus stays in its part of the page instead of going to the page's
// first control.
class PlannerOpenerGoneTest : public ::testing::Test
{
protected:
    void SetUp() override { prepareUiForTest(); }

    // Kept apart from `SetUp` because the page is built over the fakes as they are at that moment:
    // a test fills them first and then calls this.
    void open(bool withSync = false)
    {
        PlannerScreenDependencies deps{plans, planReminders, events, eventReminders, nullptr, cookLog, clock};
        // The conflict store and the sync lifecycle are handed over together, and only to the test
        // about conflicts.
        if (withSync) {
            deps.conflictStore = conflictStore;
            deps.syncLifecycle = std::make_shared<FakeGrillEventSyncLifecycle>();
        }
        screen = std::make_unique<PlannerScreen>(std::move(deps));
        screen->resize(1100, 900);
        screen->show();
        screen->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(screen.get()));
    }

    // The shared log into which the fakes write their calls. It comes first because the members
    // below are initialised with it.
    Journal journal = std::make_shared<QStringList>();
    std::shared_ptr<FakeTimingPlanRepository> plans = hubPlans(journal);
    std::shared_ptr<HubEvents> events = std::make_shared<HubEvents>(journal);
    std::shared_ptr<HubCookLog> cookLog = std::make_shared<HubCookLog>();
    std::shared_ptr<HubPlanReminders> planReminders = std::make_shared<HubPlanReminders>(journal);
    std::shared_ptr<HubEventReminders> eventReminders = std::make_shared<HubEventReminders>(journal);
    // Fixed at hour 12, so the events the tests place at hour 17 and later are still to come.
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>(hubAt(12));
    std::shared_ptr<FakeGrillEventSyncRepository> conflictStore = std::make_shared<FakeGrillEventSyncRepository>();
    // Declared last, so the page is destroyed before the fixture lets go of the fakes it was built
    // on.
    std::unique_ptr<PlannerScreen> screen;
};

// Checks two outcomes: with a second event, another card remains in the section; with one event,
// the section has no card left to take the focus, and it must still stay inside.
TEST_F(PlannerOpenerGoneTest, DeletingAGrillEventLeavesTheFocusInTheSection)
{
    struct Case
    {
        const char *what;
        QStringList eventIds;
    };
    const Case cases[] = {
        {"an event card follows", {QStringLiteral("e"), QStringLiteral("f")}},
        {"the only event", {QStringLiteral("e")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // The cases share one fixture, so what the case before left in the fakes is cleared.
        plans->plans.clear();
        events->events.clear();
        // Each event is an hour later than the one before it: "e" is served at 17 and "f" at 18,
        // which puts "f" after the card that gets deleted.
        int hour = 17;
        for (const QString &id : c.eventIds) {
            // Every event gets two plans of its own, named after it: "e" refers to "e1" and "e2".
            plans->plans.push_back(hubPlan(id + QStringLiteral("1"), hubAt(hour)));
            plans->plans.push_back(hubPlan(id + QStringLiteral("2"), hubAt(hour)));
            events->events.push_back(hubEvent(id, {id + QStringLiteral("1"), id + QStringLiteral("2")}, hubAt(hour)));
            ++hour;
        }
        open();
        const QString opener = QStringLiteral("grill-event-delete-e");
        ASSERT_TRUE(QTest::qWaitFor(showing(opener)));
        shown(opener)->setFocus(Qt::TabFocusReason);
        // The confirming key is sent only when Delete itself has the focus; pressed on Cancel,
        // Return would dismiss the question and the event would stay.
        const QString stuck = playInsideLoop(
            {
                {"the delete button has the focus", focusedOn(opener), pressKey(Qt::Key_Space)},
                // It opens on Cancel: Tab to Delete.
                {"the question shows", showing(QStringLiteral("grill-event-delete-confirm")), pressKey(Qt::Key_Tab)},
                {"its Delete has the focus", focusedOn(QStringLiteral("grill-event-delete-confirm")),
                 pressKey(Qt::Key_Return)},
            },
            focusInside(QStringLiteral("serving-plans-section"), opener));
        EXPECT_TRUE(stuck.isEmpty()) << stuck.toStdString() << "; focus on " << focusName().toStdString();
        // The focus alone could look right without a deletion, so the repository call is checked
        // too.
        EXPECT_TRUE(journal->contains(QStringLiteral("event-delete e")));
        // Takes the page down before the next case changes the fakes and opens its own.
        screen.reset();
    }
}

// Choosing a version from the keyboard resolves the conflict: its card goes
// once the sync lists the conflicts again, and the focus goes to the next
// card itself; dismissed, it stays on the card's own button.
TEST_F(PlannerOpenerGoneTest, ResolvingAConflictLeavesTheFocusInTheConflicts)
{
    struct Case
    {
        const char *what;
        // Pressed in the comparison: Escape leaves the conflict as it is, Return goes on to a
        // second question.
        Qt::Key comparisonKey;
        // Names a review button even when the focus belongs on the card around it, since the card
        // is reached through that button.
        QString focusedAfter;
        // The focus is on the card that holds it rather than on it.
        bool onItsCard;
    };
    const Case cases[] = {
        {"the comparison dismissed with Escape", Qt::Key_Escape, QStringLiteral("grill-event-conflict-review-e1"),
         false},
        {"this device's version kept with Return, twice", Qt::Key_Return,
         QStringLiteral("grill-event-conflict-review-e2"), true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Filled anew for each case, because the Return case takes a conflict out of the list. Two
        // are needed so that one card remains to receive the focus.
        conflictStore->conflicts = {conflictOf(QStringLiteral("e1"), QStringLiteral("Ribs night")),
                                    conflictOf(QStringLiteral("e2"), QStringLiteral("Garden party"))};
        conflictStore->resolutions.clear();
        open(true);
        const QString opener = QStringLiteral("grill-event-conflict-review-e1");
        ASSERT_TRUE(QTest::qWaitFor(showing(opener)));
        shown(opener)->setFocus(Qt::TabFocusReason);
        // These two steps are common to both cases; the Return case adds its own below.
        std::vector<InputStep> steps{
            {"the review button has the focus", focusedOn(opener), pressKey(Qt::Key_Space)},
            {"the comparison shows", showing(QStringLiteral("grill-event-conflict-keep-local")),
             pressKey(c.comparisonKey)},
        };
        // Keeping a version is asked twice, first in the comparison and then in a confirmation, so
        // Return is pressed in each.
        if (c.comparisonKey == Qt::Key_Return) {
            steps.push_back({"the confirmation shows", showing(QStringLiteral("grill-event-conflict-confirm")),
                             pressKey(Qt::Key_Return)});
            // Stands in for the sync: once the choice has been stored, the first conflict, e1, is
            // removed and the shorter list delivered, which makes its card go. Delivering before
            // that would remove the card without a resolution.
            steps.push_back({"the choice is stored", [&] { return !conflictStore->resolutions.isEmpty(); }, [&] {
                                 conflictStore->conflicts.erase(conflictStore->conflicts.begin());
                                 conflictStore->deliver(conflictStore->conflicts);
                             }});
        }
        // Both overlays must have closed. For a resolved conflict the focus has to be on the
        // parent of e2's review button, the card; for a dismissed one it has to be on e1's button
        // itself.
        const QString stuck = playInsideLoop(steps, [&] {
            return !shown(QStringLiteral("grill-event-conflict-comparison"))
                   && !shown(QStringLiteral("grill-event-conflict-confirmation")) && shown(c.focusedAfter)
                   && (c.onItsCard ? QApplication::focusWidget() == shown(c.focusedAfter)->parentWidget()
                                   : shown(c.focusedAfter)->hasFocus());
        });
        EXPECT_TRUE(stuck.isEmpty()) << stuck.toStdString() << "; focus on " << focusName().toStdString();
        screen.reset();
    }
}

// The cook screen in the application's router, over the real cook stores and
// the manual probe: the target dialog's opener is hidden once a target is set,
// and the focus stays on the probe's tile (on the target panel that replaced it)
// instead of going to the navigation.
class CookTargetFocusTest : public CookSessionViewModelTest
{
protected:
    void SetUp() override
    {
        prepareUiForTest();
        // The override replaces the base class's `SetUp`, so it has to be called here for the cook
        // stores to be ready.
        CookSessionViewModelTest::SetUp();
        // Runs when the router builds the cook page, not here, so it reads the fixture's members
        // as they are at that time.
        screens.set(routes::cook, [this](const RouteMatch &, QWidget *parent) {
            return new CookScreen(
                CookSessionDependencies{sessionStore, catalog, timers, notifications, notifications, probes, history,
                                        clock},
                AppLocale(QStringLiteral("en")), parent);
        });
    }

    void TearDown() override
    {
        // The pages go before the stores they use, which the base class takes down last.
        router.reset();
        // Widgets closed with `deleteLater` are still queued at this point; delivering those
        // events now deletes them while the fixture's stores still exist.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        CookSessionViewModelTest::TearDown();
    }

    ScreenFactories screens;
    std::unique_ptr<Router> router;
};

// The three cases run in order on the same page, and the last one depends on the target set by the
// second.
TEST_F(CookTargetFocusTest, SettingATargetFromTheKeyboardLeavesTheFocusOnTheProbesTile)
{
    const ActiveCookSession cook = startCook(QStringLiteral("brisket"));
    // The cook needs a probe reading before the page has a probe to offer a target for; the wait
    // further down is for that probe's button.
    runTask(manualProbe->recordFoodCoreTemperature(cook.sessionId(), cook.recipeId(), 40.0, clock->nowUtc()));
    // Created after the cook has started and the reading is stored, so the page opens on both.
    router = createAppRouter(screens, routes::cook);
    QWidget *root = router->rootWidget();
    root->resize(1280, 860);
    root->show();
    root->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(root));
    ASSERT_TRUE(QTest::qWaitFor([] { return shownStartingWith(QStringLiteral("cook-probe-target-set-")); }));
    // The button's name ends in the probe's key. Cutting off the prefix leaves that key, from
    // which the names of the edit button and the target panel are built.
    const QString key = shownStartingWith(QStringLiteral("cook-probe-target-set-"))
                            ->objectName()
                            .mid(QStringLiteral("cook-probe-target-set-").size());
    const QString set = QStringLiteral("cook-probe-target-set-") + key;
    const QString edit = QStringLiteral("cook-probe-target-edit-") + key;

    struct Case
    {
        const char *what;
        QString opener;
        const char *typed;
        Qt::Key close;
        QString focusedAfter;
    };
    // Escape leaves the set button in place, and setting 63 replaces it with the target panel. The
    // edit button exists only from then on, and it keeps its place when the target is changed.
    const Case cases[] = {
        {"dismissed with Escape", set, "63", Qt::Key_Escape, set},
        {"set with Return: the target's panel took the set button's place", set, "63", Qt::Key_Return,
         QStringLiteral("cook-probe-target-") + key},
        {"changed with Return", edit, "1", Qt::Key_Return, edit},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Lets the page catch up with the case before; the edit button in particular appears only
        // after a target has been stored.
        ASSERT_TRUE(QTest::qWaitFor(showing(c.opener)));
        shown(c.opener)->setFocus(Qt::TabFocusReason);
        const QString stuck = playInsideLoop(
            {
                {"the opener has the focus", focusedOn(c.opener), pressKey(Qt::Key_Space)},
                {"the temperature field takes the focus", focusedOn(QStringLiteral("cook-probe-target-value")),
                 typeText(QString::fromUtf8(c.typed))},
                {"the temperature is typed", always(), pressKey(c.close)},
            },
            [&] {
                // The dialog being gone is not enough: the expected widget must also be visible
                // again and hold the focus itself, not merely contain it.
                return !shown(QStringLiteral("cook-probe-target-dialog")) && shown(c.focusedAfter)
                       && shown(c.focusedAfter)->hasFocus();
            });
        EXPECT_TRUE(stuck.isEmpty()) << stuck.toStdString() << "; focus on " << focusName().toStdString();
    }
}

// The settings page of a signed-in account: erasing it from the keyboard ends
// the session, which hides the card that opened the dialog with the other
// account cards; closing the dialog leaves the focus on what moved up into
// the card's place (the language), not on the page's first control.
TEST(SettingsErasureFocusTest, ClosingTheErasureLeavesTheFocusWhereTheCardWas)
{
    prepareUiForTest(QStringLiteral("en"));
    // One gateway serves the sign-in state, the profile and the settings models, so a session set
    // on it reaches them together.
    auto gateway = std::make_shared<FakeAuthGateway>();
    auto auth = std::make_shared<AuthViewModel>(gateway);
    runTask(auth->initialize());
    auto profiles = std::make_shared<FakeUserProfileRepository>();
    SettingsViewModels models =
        settingsScreenModels(std::make_shared<AppSettingsViewModel>(std::make_shared<FakePreferencesStore>(),
                                                                    AppPreferences{}, std::nullopt),
                             auth, gateway);
    models.profile = std::make_unique<ProfileViewModel>(ProfileViewModelDependencies{
        profiles, std::make_shared<FakeProfileApi>(), std::make_shared<FakeProfileSyncService>(profiles), gateway,
        std::make_shared<ManualClock>(QDateTime::currentDateTimeUtc()), std::make_shared<RandomUuidSource>()});
    // The coordinator is a fake, and the test signs the account out itself in a later step, which
    // fixes when the card disappears relative to the dialog.
    models.erasure = std::make_unique<AccountErasureViewModel>(std::make_shared<FakeAccountErasureCoordinator>());
    SettingsScreen screen(std::move(models));
    screen.resize(1000, 900);
    screen.show();
    screen.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&screen));
    // Signing in after the page is shown brings up the account cards; the wait below is for the
    // erase button on one of them.
    gateway->setSession(sessionOf(QStringLiteral("ada")));
    const QString opener = QStringLiteral("account-erasure-open");
    ASSERT_TRUE(QTest::qWaitFor(showing(opener)));
    shown(opener)->setFocus(Qt::TabFocusReason);

    // The sign-out comes while the dialog still shows its result, and Return closes it only after
    // the card has gone. The focus therefore has no opener to go back to when the dialog closes.
    const QString stuck = playInsideLoop(
        {
            {"the erase button has the focus", focusedOn(opener), pressKey(Qt::Key_Space)},
            {"the dialog shows", showing(QStringLiteral("account-erasure-keep")),
             [] {
                 // The choice to keep is made with the mouse, then the word field is focused by
                 // hand, since typed keys go to whichever widget has the focus.
                 QTest::mouseClick(shown(QStringLiteral("account-erasure-keep")), Qt::LeftButton);
                 shown(QStringLiteral("account-erasure-confirmation"))->setFocus(Qt::TabFocusReason);
             }},
            {"the word field has the focus", focusedOn(QStringLiteral("account-erasure-confirmation")),
             typeText(QStringLiteral("DELETE"))},
            {"the word is typed", always(), clickOn(QStringLiteral("account-erasure-confirm"))},
            // The erased account is signed out.
            {"the erasure completes", showing(QStringLiteral("account-erasure-close")),
             [&] { gateway->setSession(std::nullopt); }},
            {"the card went with the account", [&] { return !shown(QStringLiteral("account-erasure-card")); },
             pressKey(Qt::Key_Return)},
        },
        [] {
            // The focus is expected on the widget around the language control rather than on one
            // of the control's choices.
            return !shown(QStringLiteral("account-erasure-dialog"))
                   && QApplication::focusWidget()
                   && QApplication::focusWidget()->isAncestorOf(shown(QStringLiteral("settings-language-segmented")));
        });
    EXPECT_TRUE(stuck.isEmpty()) << stuck.toStdString() << "; focus on " << focusName().toStdString();
}

class LibraryFolderFocusTest : public CollectionUiTest
{
};

// The real library over the built-in recipes and the real folder stores: the
// folder sheet a card opened, closed from the keyboard, gives the focus back
// to the card's button.
TEST_F(LibraryFolderFocusTest, ClosingTheFolderSheetLeavesTheFocusOnTheCardsButton)
{
    // The folder button and its sheet are provided through this object, which the library receives
    // by pointer.
    CollectionCardActions actions(models());
    auto *library = new LibraryScreen(LocalRecipeRepository::bundled(), &actions, screen);
    library->setGeometry(screen->rect());
    library->show();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    // The cards appear after the library has loaded; whichever folder button is found first will
    // do.
    ASSERT_TRUE(QTest::qWaitFor([] { return shownStartingWith(QStringLiteral("organize-recipe-")); }));
    // The name is kept rather than the pointer, so the button is found again even if its card is
    // rebuilt.
    const QString opener = shownStartingWith(QStringLiteral("organize-recipe-"))->objectName();

    // Both keys must close the sheet and lead back to the same button, so the second round also
    // shows that the first left the page usable.
    for (const Qt::Key close : {Qt::Key_Escape, Qt::Key_Return}) {
        SCOPED_TRACE(close == Qt::Key_Escape ? "Escape" : "Return");
        shown(opener)->setFocus(Qt::TabFocusReason);
        // `focusedOn(opener)` returns a predicate, and the end condition calls it on the spot, so
        // the button is looked up afresh on every tick.
        const QString stuck = playInsideLoop(
            {
                {"the card's folder button has the focus", focusedOn(opener), pressKey(Qt::Key_Space)},
                {"the sheet shows", showing(QStringLiteral("collection-picker-done")), pressKey(close)},
            },
            [&] { return !shown(QStringLiteral("recipe-collection-picker")) && focusedOn(opener)(); });
        EXPECT_TRUE(stuck.isEmpty()) << stuck.toStdString() << "; focus on " << focusName().toStdString();
    }
}

} // namespace
