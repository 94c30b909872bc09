/*
 * Checks the grill event editor at two levels: the state object on its own, and the dialog that
 * drives that state through real mouse and key events. The state tests build an input, apply
 * setters, call save() and then read either the result or error(). Dialog tests find controls by
 * object name, send input to them, and compare dialog->state() with what is on screen. The helpers
 * at the top supply one consistent set of recipes and saved grills, so a test overrides just the
 * fields it is about.
 */
#include "support/ui_test_setup.h"
#include "support/utf8.h"
#include "ui/planner/view_models/grill_event_editor_state.h"
#include "ui/planner/widgets/grill_event_editor_dialog.h"

#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

namespace {

QDateTime at(int hour) { return QDateTime(QDate(2030, 6, 14), QTime(hour, 0), Qt::UTC); }

// The recipe id doubles as its English title, so a plan can be recognised by "r1" alone.
TimingPlan plan(const QString &recipeId)
{
    return TimingPlan(TimingPlan::Fields{recipeId, LocalizedText({{s("en"), recipeId}}, s("en")), at(18), 10, 10, 15,
                                         15, 30, 30, 5, 5, 10, false, at(9)});
}

// The name is the id in upper case: grill("a", 3) is named "A", the name the tests give to event
// grills with id "a".
GrillProfile grill(const char *id, int zones)
{
    return GrillProfile(s(id), s(id).toUpper(), GrillType::Kamado, zones, false, at(8));
}

// Recipes are numbered from 1 and all start selected, so input(4) holds r1 to r4. No grill is
// selected yet: a, b and c are merely on offer, with 3, 1 and 2 zones. Tests add initialGrills
// when they need grills in the event.
GrillEventEditorInput input(int recipes)
{
    GrillEventEditorInput in;
    for (int i = 1; i <= recipes; ++i) {
        in.plans.push_back(plan(QStringLiteral("r%1").arg(i)));
        in.selectedRecipeIds << QStringLiteral("r%1").arg(i);
    }
    in.grillProfiles = {grill("a", 3), grill("b", 1), grill("c", 2)};
    in.initialName = s("Sunday");
    in.initialServingAt = at(18);
    // The dialog's save button is looked up by this name in SaveShowsTheMessageAndStaysOpen, so
    // the two strings must stay equal.
    in.confirmKey = s("grill-event-create-confirm");
    return in;
}

// Each row breaks its expected rule and also those that come later, so a changed order of checks
// in save() shows up as a different error. The order is name and recipes, zones, station names,
// then grill inputs.
TEST(GrillEventEditorState, SaveReportsTheFirstBrokenRuleInOrder)
{
    struct Case
    {
        const char *name;
        int recipes;
        // True sets grill a to 3 zones, which with b's 2 makes 5 zones for 4 recipes. False sets a
        // to 2, and the 4 zones fit.
        bool thirdGrillWithBadTarget;
        const char *secondStation; // beside "Prep"
        GrillEventEditorError expected;
    };
    // " prep " and "prep" both clash with "Prep", so names are compared without outer spaces and
    // without regard to case. "Grill side" clears that rule, which leaves b's heating value as the
    // one thing wrong in the last row.
    const Case cases[] = {
        {"   ", 4, true, " prep ", GrillEventEditorError::NameOrRecipes},
        {"Sunday", 1, true, " prep ", GrillEventEditorError::NameOrRecipes},
        {"Sunday", 4, true, " prep ", GrillEventEditorError::Zones},
        {"Sunday", 4, false, " prep ", GrillEventEditorError::DuplicateStations},
        {"Sunday", 4, false, "prep", GrillEventEditorError::DuplicateStations}, // the case alone differs
        {"Sunday", 4, false, "Grill side", GrillEventEditorError::GrillInputs},
    };
    for (const Case &c : cases) {
        GrillEventEditorInput in = input(4);
        in.initialGrills = {GrillEventGrill(s("a"), s("A"), 2), GrillEventGrill(s("b"), s("B"), 2)};
        in.initialPreparationCapacity = 2;
        in.initialPreparationStationNames = {{1, s("Prep")}, {2, s(c.secondStation)}};
        GrillEventEditorState state(in);
        state.setName(s(c.name));
        // Wrong in all the rows, yet reported just in the last one, because the grill inputs are
        // checked after the other rules.
        state.setGrillHeating(s("b"), s("2000"));
        // Deselects from the end: with recipes at 1 it drops r4, r3 and r2 and leaves r1, one
        // short of the two that an event needs. With 4 the loop does not run.
        for (int i = 4; i > c.recipes; --i) {
            state.setRecipeSelected(QStringLiteral("r%1").arg(i), false);
        }
        if (!c.thirdGrillWithBadTarget) {
            // Within the zones again; B's heating of 2000 minutes stays wrong.
            state.setGrillZones(s("a"), 2);
        } else {
            state.setGrillZones(s("a"), 3);
        }

        // save() has to come first, since error() is read for the outcome of that call.
        EXPECT_FALSE(state.save().has_value()) << c.name << c.recipes << c.secondStation;
        EXPECT_EQ(state.error(), c.expected) << c.name << c.recipes << c.secondStation;
    }
}

// Four recipes already fill the 3 + 1 zones, so adding c must take a zone from somewhere. Grill b
// comes last but has a single zone, so a gives one up: 3 + 1 becomes 2 + 1 + 1, still 4.
TEST(GrillEventEditorState, ANewGrillTakesAZoneFromTheLastGrillWithMoreThanOne)
{
    GrillEventEditorInput in = input(4);
    in.initialGrills = {GrillEventGrill(s("a"), s("A"), 3), GrillEventGrill(s("b"), s("B"), 1)};
    in.initialRecipeGrillAssignments = {{s("r1"), s("a")}, {s("r2"), s("a")}, {s("r3"), s("b")}};
    // r1 sits on the zone that a is about to lose and r2 on one that stays. r3 has a grill but no
    // zone, and r4 has neither.
    in.initialRecipeGrillZoneAssignments = {{s("r1"), 3}, {s("r2"), 2}};
    GrillEventEditorState state(in);
    state.setGrillZoneTemperature(s("a"), 3, s("220"));

    state.setGrillSelected(s("c"), true);

    ASSERT_EQ(state.selectedGrills().size(), 3u);
    EXPECT_EQ(state.selectedGrills()[0].zones, 2);
    EXPECT_EQ(state.selectedGrills()[1].zones, 1);
    EXPECT_EQ(state.selectedGrills()[2].id, s("c"));
    EXPECT_EQ(state.selectedGrills()[2].zones, 1);
    // Zone 3 of grill a is gone, so its temperature and r1's place on it must go too, or the state
    // would refer to a zone that does not exist. r2 on zone 2 is untouched.
    EXPECT_FALSE(state.selectedGrills()[0].zoneTemperatures.contains(3));
    EXPECT_EQ(state.recipeZone(s("r1")), std::nullopt);
    EXPECT_EQ(state.recipeZone(s("r2")), 2);
    // A recipe without a grill went to the first one.
    EXPECT_EQ(state.recipeGrill(s("r4")), s("a"));

    const auto result = state.save();
    ASSERT_TRUE(result);
    // The capacity is the sum of the zones, 2 + 1 + 1, and the four assignments include r4's,
    // which the input left out.
    EXPECT_EQ(result->cookingCapacity, 4);
    EXPECT_EQ(result->recipeGrillAssignments.size(), 4);
}

// Two recipes allow two zones, and neither grill can spare its only one. The refusal sets the
// error at once, without a save(), and leaves the selection as it was.
TEST(GrillEventEditorState, AFullSetOfOneZoneGrillsRefusesAnother)
{
    GrillEventEditorInput in = input(2);
    in.initialGrills = {GrillEventGrill(s("a"), s("A"), 1), GrillEventGrill(s("b"), s("B"), 1)};
    GrillEventEditorState state(in);

    state.setGrillSelected(s("c"), true);

    EXPECT_EQ(state.error(), GrillEventEditorError::Zones);
    EXPECT_EQ(state.selectedGrills().size(), 2u);
}

TEST(GrillEventEditorState, StationsAndTargetsFollowTheirRules)
{
    GrillEventEditorInput in = input(2);
    in.initialPreparationCapacity = 3;
    in.initialPreparationStationNames = {{1, s(" Counter ")}, {3, s("Hidden")}};
    in.initialGrills = {GrillEventGrill(s("a"), s("A"), 2)};
    GrillEventEditorState state(in);
    // Lowering the capacity from 3 to 2 puts station 3 out of range, so "Hidden" must not reach
    // the result. Station 2 has no name and gets no entry either, which leaves "Counter", trimmed.
    state.setPreparationCapacity(2);
    // 40 is accepted with spaces around it, while the blank zone target counts as not set rather
    // than as a bad number.
    state.setGrillTemperature(s("a"), s(" 40 "));
    state.setGrillZoneTemperature(s("a"), 2, s("  "));

    auto result = state.save();
    ASSERT_TRUE(result);
    EXPECT_EQ(result->preparationStationNames, (GrillEvent::StationNames{{1, s("Counter")}}));
    EXPECT_EQ(result->grills[0].targetTemperatureCelsius(), 40);
    EXPECT_TRUE(result->grills[0].zoneTargetTemperaturesCelsius().isEmpty());

    // 39 lies just below the accepted 40, 601 is too high, and "6o0" has a letter in place of a
    // digit.
    for (const char *bad : {"39", "6o0", "601"}) {
        state.setGrillTemperature(s("a"), s(bad));
        EXPECT_FALSE(state.save()) << bad;
        EXPECT_EQ(state.error(), GrillEventEditorError::GrillInputs) << bad;
    }
    // An empty target is valid, so this clears the error left by the loop. Without a preparation
    // capacity there are no numbered stations, and the result then carries no names.
    state.setGrillTemperature(s("a"), QString());
    state.setPreparationCapacity(std::nullopt);
    result = state.save();
    ASSERT_TRUE(result);
    EXPECT_TRUE(result->preparationStationNames.isEmpty());
}

// With no grills selected the entered capacity of 4 is used, but two recipes can fill only 2
// places. There is also nothing to assign the recipes to.
TEST(GrillEventEditorState, ManualCapacityIsCappedByTheRecipes)
{
    GrillEventEditorInput in = input(2);
    in.initialCookingCapacity = 4;
    GrillEventEditorState state(in);

    const auto result = state.save();

    ASSERT_TRUE(result);
    EXPECT_EQ(result->cookingCapacity, 2);
    EXPECT_TRUE(result->recipeGrillAssignments.isEmpty());
}

// The saved profile of a has 1 zone but the event already uses 2, so the larger number is the
// limit. The grill "gone" has no profile at all: it is still listed after the saved ones, marked
// unavailable, under the name stored in the event.
TEST(GrillEventEditorState, AnEventGrillNoLongerSavedKeepsItsZonesAsMaximum)
{
    GrillEventEditorInput in = input(4);
    in.grillProfiles = {grill("a", 1)};
    in.initialGrills = {GrillEventGrill(s("a"), s("A"), 2), GrillEventGrill(s("gone"), s("Old kettle"), 2)};
    GrillEventEditorState state(in);

    const auto options = state.options();
    ASSERT_EQ(options.size(), 2u);
    EXPECT_EQ(options[0].maximumZones, 2);
    EXPECT_FALSE(options[1].available);
    EXPECT_EQ(options[1].name, s("Old kettle"));
}

class GrillEventEditorDialogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        prepareUiForTest();
        host.resize(1000, 900);
        // Shown before a dialog opens over it, and the keyboard test needs it as a window that can
        // become active.
        host.show();
    }
    QWidget host;
};

TEST_F(GrillEventEditorDialogTest, OffersAnUnavailableGrillThatStaysSelectable)
{
    GrillEventEditorInput in = input(3);
    in.initialGrills = {GrillEventGrill(s("gone"), s("Old kettle"), 1)};
    auto *dialog = new GrillEventEditorDialog(&host, in);
    dialog->open();
    // A click edits the state, and the form changes in place around the
    // control: it stays, showing the new state.
    const auto clickAndAwaitRedraw = [dialog](QWidget *control) {
        // The QPointer turns null if the click destroys the control, and it is tested before
        // objectName() is called on it. The lookup then catches a replacement with the same name
        // beside the old control.
        const QPointer<QWidget> clicked(control);
        QTest::mouseClick(control, Qt::LeftButton);
        return clicked && dialog->findChild<QWidget *>(clicked->objectName()) == clicked;
    };

    auto *chip = dialog->findChild<QWidget *>(s("grill-event-grill-unavailable-gone"));
    ASSERT_TRUE(chip);
    EXPECT_EQ(chip->accessibleName(), s("Old kettle · no longer in saved grills"));
    ASSERT_TRUE(clickAndAwaitRedraw(chip));
    EXPECT_FALSE(dialog->state().isGrillSelected(s("gone")));
    ASSERT_TRUE(clickAndAwaitRedraw(chip));
    EXPECT_TRUE(dialog->state().isGrillSelected(s("gone")));

    // A recipe's row is a check box that takes the recipe out of the event.
    auto *member = dialog->findChild<QWidget *>(s("grill-event-member-r3"));
    ASSERT_TRUE(member);
    EXPECT_EQ(QAccessible::queryAccessibleInterface(member)->role(), QAccessible::CheckBox);
    ASSERT_TRUE(clickAndAwaitRedraw(member));
    EXPECT_FALSE(dialog->state().isRecipeSelected(s("r3")));
    EXPECT_TRUE(dialog->state().isRecipeSelected(s("r2")));
    dialog->reject();
}

TEST_F(GrillEventEditorDialogTest, TheStationChipsAreOneTabStopAndTheArrowKeysChoose)
{
    // QApplication::focusWidget() is null while no window of the application is active, so the
    // keyboard steps depend on this wait.
    host.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&host));
    auto *dialog = new GrillEventEditorDialog(&host, input(3));
    dialog->open();
    const auto key = [] {
        return QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString() : std::string();
    };
    const auto press = [](Qt::Key pressed, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        // Keys go to whichever widget has focus at that moment, so each press continues from where
        // the last one left the focus.
        QTest::keyClick(QApplication::focusWidget(), pressed, modifiers);
        QCoreApplication::processEvents();
    };
    QWidget *first = dialog->findChild<QWidget *>(s("grill-event-preparation-capacity-auto"));
    ASSERT_TRUE(first);
    // Focus on the chip the person works with, which stays through each choice.
    const auto focusOn = [&](const char *expected) { return QTest::qWaitFor([&] { return key() == expected; }); };
    QTest::mouseClick(first, Qt::LeftButton);
    // An assertion rather than an expectation, because the key presses below would otherwise go to
    // some other widget.
    ASSERT_TRUE(focusOn("grill-event-preparation-capacity-auto"));

    press(Qt::Key_Right);
    EXPECT_EQ(dialog->state().preparationCapacity(), std::optional<int>(1));
    EXPECT_TRUE(focusOn("grill-event-preparation-capacity-1"));
    press(Qt::Key_Right);
    EXPECT_EQ(dialog->state().preparationCapacity(), std::optional<int>(2));
    EXPECT_TRUE(focusOn("grill-event-preparation-capacity-2"));

    // Shift+Tab leaves the row at once, and Tab comes back to the chosen chip.
    press(Qt::Key_Backtab, Qt::ShiftModifier);
    // rfind with position 0 matches only at the start, so npos means that the focused name does
    // not begin with the row's prefix. A stop on another chip of the row would fail here.
    EXPECT_EQ(key().rfind("grill-event-preparation-capacity", 0), std::string::npos);
    press(Qt::Key_Tab);
    EXPECT_EQ(key(), "grill-event-preparation-capacity-2");
    dialog->reject();
}

// The name "Sunday" is valid, so the single recipe alone breaks the rule. The message covers both
// conditions because they share one error value.
TEST_F(GrillEventEditorDialogTest, SaveShowsTheMessageAndStaysOpen)
{
    auto *dialog = new GrillEventEditorDialog(&host, input(1));
    dialog->open();

    QTest::mouseClick(dialog->findChild<QWidget *>(s("grill-event-create-confirm")), Qt::LeftButton);

    auto *error = dialog->findChild<QLabel *>(s("grill-event-error"));
    ASSERT_TRUE(error);
    EXPECT_TRUE(error->isVisible());
    EXPECT_EQ(error->text(), s("Enter a name and select at least two recipes."));
    EXPECT_TRUE(dialog->isVisible());
    dialog->reject();
}

} // namespace
