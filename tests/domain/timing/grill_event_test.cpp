/*
 * Checks that a grill event and its grills refuse bad values when they are constructed, and that a
 * valid event stores, looks up and copies its data correctly. The validation tables start from one
 * valid set of fields, change it, build the object and compare the name and message of the error
 * thrown. Several cases break two rules at once, which pins the order of the checks as well as the
 * checks themselves. The plain tests at the end cover trimming, conversion to UTC, the mapping
 * from lanes to grills and stations, and copies that go through the same validation.
 */
#include "core/errors.h"
#include "domain/models/grill_event.h"
#include "timing_fixtures.h"

#include <gtest/gtest.h>

#include <functional>

using namespace timing_fixtures;

namespace {

// Ids count from 1, so recipes(3) gives r1, r2 and r3, the ids that the assignment cases below
// refer to.
QStringList recipes(int count)
{
    QStringList ids;
    for (int i = 1; i <= count; ++i) {
        ids << s("r%1").arg(i);
    }
    return ids;
}

// Three recipes on two grills of 2 and 1 zones.
GrillEvent::Fields eventFields()
{
    // The zones 2 + 1 equal cookingCapacity 3, which makes this set valid as it stands. A test
    // that changes the capacity or the grills has to keep that sum equal, or it meets the zone
    // rule instead of the one it aims at.
    return GrillEvent::Fields{
        .eventId = s("e1"),
        .name = s("Saturday grill"),
        .servingAtUtc = at(18, 0),
        .cookingCapacity = 3,
        .preparationCapacity = std::nullopt,
        .preparationStationNames = {},
        .recipeIds = recipes(3),
        .grills = {GrillEventGrill(s("g1"), s("Kettle"), 2), GrillEventGrill(s("g2"), s("Plancha"), 1)},
        .recipeGrillAssignments = {},
        .recipeGrillZoneAssignments = {},
        .reminderEnabled = false,
        .createdAtUtc = at(9, 0),
        .updatedAtUtc = at(9, 0),
    };
}

// Compares the message as well as the name, because different rules report under the same field
// name, for example the two "grills" rules. ADD_FAILURE doesn't throw, so a build that succeeds is
// recorded as one failure; an exception of another type leaves this function and GoogleTest fails
// the test.
template<typename F>
void expectArgumentError(F build, const char *name, const char *message)
{
    try {
        build();
        ADD_FAILURE() << "no error";
    } catch (const ArgumentError &error) {
        EXPECT_EQ(error.name(), s(name));
        EXPECT_EQ(error.message(), s(message));
    }
}

struct EventCase
{
    const char *label;
    // Works on a fresh copy from eventFields(), so one case can't affect another.
    std::function<void(GrillEvent::Fields &)> change;
    const char *errorName; // null: valid
    const char *errorMessage;
};

class GrillEventValidationTest : public ::testing::TestWithParam<EventCase>
{
};

TEST_P(GrillEventValidationTest, RaisesTheFirstBrokenRule)
{
    const EventCase &c = GetParam();
    GrillEvent::Fields fields = eventFields();
    // Changing the fields checks nothing; the rules run when GrillEvent is constructed from them.
    // A case can therefore break several rules here and see which one is reported first.
    c.change(fields);
    if (!c.errorName) {
        EXPECT_NO_THROW(GrillEvent{fields});
        return;
    }
    expectArgumentError([&] { GrillEvent{fields}; }, c.errorName, c.errorMessage);
}

// One message covers four faults: a lane number beyond the capacity, a duplicate, a blank name and
// a name that is too long.
const char *const stationRule = "must contain unique non-empty names for available lanes";

// Limits are tested on the edge: 2 and 12 are the ends of the recipe range, since 3 and 12 pass
// while 1 and 13 fail. The name limit of 60 applies after trimming, so 63 raw characters pass. The
// repeated grill is found after " g1 " is trimmed; it also raises the zones to 4 against a
// capacity of 3, but the repeat is reported first.
INSTANTIATE_TEST_SUITE_P(
    Rules, GrillEventValidationTest,
    ::testing::Values(
        EventCase{"empty id before blank name",
                  [](auto &f) {
                      f.eventId.clear();
                      // This name is invalid too, but the id is checked before it.
                      f.name = s(" ");
                  },
                  "eventId", ""},
        EventCase{"blank name before bad capacity",
                  [](auto &f) {
                      // U+FEFF counts as blank here, although QString::trimmed() alone would leave
                      // it in place.
                      f.name = s(" \t\uFEFF");
                      // A capacity of 0 breaks a later rule, so the error has to name the text
                      // field.
                      f.cookingCapacity = 0;
                  },
                  "name", ""},
        EventCase{"name of 60 within blanks", [](auto &f) { f.name = s("  ") + QString(60, u'n') + s(" "); }, nullptr,
                  nullptr},
        EventCase{"name of 61", [](auto &f) { f.name = QString(61, u'n'); }, "name", ""},
        EventCase{"capacity 5", [](auto &f) { f.cookingCapacity = 5; }, "cookingCapacity", ""},
        EventCase{"preparation capacity 0", [](auto &f) { f.preparationCapacity = 0; }, "preparationCapacity", ""},
        EventCase{"stations without capacity", [](auto &f) { f.preparationStationNames = {{1, s("Board")}}; },
                  "preparationStationNames", "requires an explicit preparation capacity"},
        EventCase{"station beyond capacity",
                  [](auto &f) {
                      f.preparationCapacity = 2;
                      // Station numbers start at 1, so a capacity of 2 leaves no room for 3.
                      f.preparationStationNames = {{3, s("Board")}};
                  },
                  "preparationStationNames", stationRule},
        EventCase{"stations equal ignoring case",
                  [](auto &f) {
                      f.preparationCapacity = 2;
                      // Names are compared after trimming and without regard to case, so these two
                      // collide.
                      f.preparationStationNames = {{1, s("Prep")}, {2, s(" prep")}};
                  },
                  "preparationStationNames", stationRule},
        EventCase{"station name of 41",
                  [](auto &f) {
                      f.preparationCapacity = 1;
                      f.preparationStationNames = {{1, QString(41, u's')}};
                  },
                  "preparationStationNames", stationRule},
        EventCase{"blank station name",
                  [](auto &f) {
                      f.preparationCapacity = 1;
                      f.preparationStationNames = {{1, s("  ")}};
                  },
                  "preparationStationNames", stationRule},
        EventCase{"one recipe", [](auto &f) { f.recipeIds = recipes(1); }, "recipeIds", ""},
        EventCase{"thirteen recipes", [](auto &f) { f.recipeIds = recipes(13); }, "recipeIds", ""},
        EventCase{"twelve recipes", [](auto &f) { f.recipeIds = recipes(12); }, nullptr, nullptr},
        EventCase{"an empty recipe id", [](auto &f) { f.recipeIds = {s("r1"), s("")}; }, "recipeIds", ""},
        EventCase{"a repeated recipe id", [](auto &f) { f.recipeIds = {s("r1"), s("r2"), s("r1")}; }, "recipeIds",
                  ""},
        EventCase{"a repeated grill",
                  [](auto &f) { f.grills.push_back(GrillEventGrill(s(" g1 "), s("Again"), 1)); }, "grills",
                  "must not repeat a grill"},
        EventCase{"zones not matching capacity", [](auto &f) { f.cookingCapacity = 4; }, "grills",
                  "assigned grill zones must equal cookingCapacity"},
        EventCase{"no grills, any capacity",
                  [](auto &f) {
                      f.grills.clear();
                      // Without grills there is no zone sum to match; with the default grills the
                      // same 4 would fail against 3 zones.
                      f.cookingCapacity = 4;
                  },
                  nullptr, nullptr},
        EventCase{"assignments without grills",
                  [](auto &f) {
                      f.grills.clear();
                      // All three recipes are covered, yet the map is refused because the event
                      // has no grill to assign them to.
                      f.recipeGrillAssignments = {{s("r1"), s("g1")}, {s("r2"), s("g1")}, {s("r3"), s("g1")}};
                  },
                  "recipeGrillAssignments", "must assign every event recipe when present"},
        EventCase{"assignments missing a recipe",
                  [](auto &f) { f.recipeGrillAssignments = {{s("r1"), s("g1")}, {s("r2"), s("g2")}}; },
                  "recipeGrillAssignments", "must assign every event recipe when present"},
        EventCase{"assignment to a foreign grill",
                  [](auto &f) {
                      // The map covers every recipe, so it passes the completeness rule and fails
                      // on g9, which isn't among the event's grills.
                      f.recipeGrillAssignments = {{s("r1"), s("g1")}, {s("r2"), s("g9")}, {s("r3"), s("g2")}};
                  },
                  "recipeGrillAssignments", "must reference a selected event grill"},
        EventCase{"zone without grill assignment", [](auto &f) { f.recipeGrillZoneAssignments = {{s("r1"), 1}}; },
                  "recipeGrillZoneAssignments", "must reference recipes with an explicit grill assignment"},
        EventCase{"zone beyond the grill",
                  [](auto &f) {
                      // A complete and valid grill map is needed first, or the zone rule below
                      // would not be the one reported.
                      f.recipeGrillAssignments = {{s("r1"), s("g1")}, {s("r2"), s("g1")}, {s("r3"), s("g2")}};
                      // Zone 2 is fine for r1 because g1 has 2 zones; r3 is on g2, which has only
                      // 1, so the second entry breaks the rule.
                      f.recipeGrillZoneAssignments = {{s("r1"), 2}, {s("r3"), 2}};
                  },
                  "recipeGrillZoneAssignments", "must reference an available zone on the assigned grill"},
        EventCase{"updated before created", [](auto &f) { f.updatedAtUtc = at(8, 59); }, "updatedAtUtc", ""}),
    LabelName());

struct GrillCase
{
    const char *label;
    // The grill constructor throws, so each construction is wrapped and runs inside the test body.
    // Built directly in the table, a bad grill would throw while the cases are being set up.
    std::function<GrillEventGrill()> build;
    const char *errorName;
    const char *errorMessage;
};

class GrillEventGrillValidationTest : public ::testing::TestWithParam<GrillCase>
{
};

TEST_P(GrillEventGrillValidationTest, RaisesTheFirstBrokenRule)
{
    const GrillCase &c = GetParam();
    if (!c.errorName) {
        EXPECT_NO_THROW(c.build());
        return;
    }
    expectArgumentError(c.build, c.errorName, c.errorMessage);
}

// The accepted edges are an id of 64 characters, 1440 heating minutes and a zone target of 600;
// one more fails in each case. In the last case zone 2 has a bad temperature and zone 5 doesn't
// exist. The temperature error comes first, so each entry gets its checks in turn, rather than all
// zone numbers being checked before any temperature.
INSTANTIATE_TEST_SUITE_P(
    Rules, GrillEventGrillValidationTest,
    ::testing::Values(
        GrillCase{"id of 64", [] { return GrillEventGrill(QString(64, u'g'), s("n"), 1); }, nullptr, nullptr},
        GrillCase{"id of 65 before bad name", [] { return GrillEventGrill(QString(65, u'g'), s(""), 1); },
                  "profileId", ""},
        GrillCase{"blank name", [] { return GrillEventGrill(s("g"), s(" "), 1); }, "nameSnapshot", ""},
        GrillCase{"zero zones", [] { return GrillEventGrill(s("g"), s("n"), 0); }, "cookingZones", ""},
        GrillCase{"heating of 1440", [] { return GrillEventGrill(s("g"), s("n"), 1, 1440); }, nullptr, nullptr},
        GrillCase{"heating of 1441", [] { return GrillEventGrill(s("g"), s("n"), 1, 1441); }, "heatingMinutes",
                  ""},
        GrillCase{"target of 39", [] { return GrillEventGrill(s("g"), s("n"), 1, 0, 39); },
                  "targetTemperatureCelsius", ""},
        GrillCase{"zone target of 600",
                  [] { return GrillEventGrill(s("g"), s("n"), 2, std::nullopt, std::nullopt, {{2, 600}}); }, nullptr,
                  nullptr},
        GrillCase{"zone target of 601",
                  [] { return GrillEventGrill(s("g"), s("n"), 2, std::nullopt, std::nullopt, {{2, 601}}); },
                  "zoneTargetTemperaturesCelsius", "zone targets must be between 40 and 600 Celsius"},
        GrillCase{"zone beyond the grill",
                  [] { return GrillEventGrill(s("g"), s("n"), 2, std::nullopt, std::nullopt, {{3, 200}}); },
                  "zoneTargetTemperaturesCelsius", "must reference an available local grill zone"},
        GrillCase{"entries are checked in insertion order",
                  [] { return GrillEventGrill(s("g"), s("n"), 2, std::nullopt, std::nullopt, {{2, 700}, {5, 200}}); },
                  "zoneTargetTemperaturesCelsius", "zone targets must be between 40 and 600 Celsius"}),
    LabelName());

TEST(GrillEventTest, StoresTrimmedTextsAndUtcInstants)
{
    GrillEvent::Fields fields = eventFields();
    // The no-break space U+00A0 and the newline must both go, along with the ordinary blanks.
    fields.name = s("\u00A0 Saturday grill \n");
    fields.preparationCapacity = 2;
    // Station 2 is given before station 1 on purpose, to show that the entries aren't sorted by
    // number.
    fields.preparationStationNames = {{2, s(" Board ")}, {1, s("Sink")}};
    // In June Budapest is two hours ahead of UTC, so 20:00 there is stored as 18:00 UTC.
    fields.servingAtUtc = QDateTime(QDate(2025, 6, 14), QTime(20, 0), QTimeZone("Europe/Budapest"));

    const GrillEvent event(fields);

    EXPECT_EQ(event.name(), s("Saturday grill"));
    EXPECT_EQ(*event.preparationStationNames().find(2), s("Board"));
    EXPECT_EQ(event.preparationStationNames().entries().front().first, 2); // insertion order kept
    EXPECT_EQ(event.servingAtUtc().timeSpec(), Qt::UTC);
    EXPECT_EQ(event.servingAtUtc(), at(18, 0));
    // Lanes count from 0 and stations from 1, so lane 1 is station 2, "Board". Lane 2 would be
    // station 3, which has no name.
    EXPECT_EQ(event.preparationStationNameForLane(1), s("Board"));
    EXPECT_EQ(event.preparationStationNameForLane(2), std::nullopt);
    EXPECT_EQ(GrillEventGrill(s(" g1 "), s(" Kettle "), 1).profileId(), s("g1"));
}

TEST(GrillEventTest, FindsTheGrillAndZoneOfALane)
{
    GrillEvent::Fields fields = eventFields();
    // Two grills of 2 zones need a capacity of 4, or the constructor would refuse the fields.
    fields.cookingCapacity = 4;
    fields.grills = {GrillEventGrill(s("g1"), s("Kettle"), 2), GrillEventGrill(s("g2"), s("Gas"), 2)};
    const GrillEvent event(fields);

    struct LaneCase
    {
        // Lanes run on from one grill to the next in list order, starting at 0, while zones
        // restart at 1 on each grill. With 2 + 2 zones, lane 2 is therefore zone 1 of g2; -1 and 4
        // lie outside the range and give no assignment.
        int lane;
        const char *grill; // null: none
        int zone;
    };
    for (const LaneCase &c : {LaneCase{0, "g1", 1}, LaneCase{1, "g1", 2}, LaneCase{2, "g2", 1}, LaneCase{3, "g2", 2},
                              LaneCase{4, nullptr, 0}, LaneCase{-1, nullptr, 0}}) {
        const auto assignment = event.grillAssignmentForLane(c.lane);
        if (!c.grill) {
            EXPECT_FALSE(assignment.has_value()) << c.lane;
            continue;
        }
        // ASSERT rather than EXPECT, because the next lines dereference the optional.
        ASSERT_TRUE(assignment.has_value()) << c.lane;
        EXPECT_EQ(assignment->grill.profileId(), s(c.grill));
        EXPECT_EQ(assignment->zone, c.zone);
    }

    // The capacity stays at 4, which is still valid without grills, but a lane no longer maps to
    // one.
    fields.grills.clear();
    EXPECT_FALSE(GrillEvent(fields).grillAssignmentForLane(0).has_value());
}

TEST(GrillEventTest, CopyWithKeepsIdentityAndRevalidates)
{
    GrillEvent::Fields fields = eventFields();
    fields.preparationCapacity = 1;
    fields.preparationStationNames = {{1, s("Board")}};
    const GrillEvent event(fields);

    // The clear flag wins over the new capacity of 2. The station names passed along are dropped
    // as well, since an event can't have station names without a preparation capacity.
    const GrillEvent cleared = event.copyWith({.preparationCapacity = 2,
                                               .clearPreparationCapacity = true,
                                               .preparationStationNames = GrillEvent::StationNames{{2, s("X")}},
                                               .updatedAtUtc = at(10, 0)});
    EXPECT_EQ(cleared.preparationCapacity(), std::nullopt);
    EXPECT_TRUE(cleared.preparationStationNames().isEmpty());
    EXPECT_EQ(cleared.eventId(), event.eventId());
    EXPECT_EQ(cleared.createdAtUtc(), event.createdAtUtc());
    EXPECT_EQ(cleared.updatedAtUtc(), at(10, 0));
    EXPECT_EQ(cleared.recipeIds(), event.recipeIds());

    // A field that isn't given keeps its value, so an empty change yields an equal event,
    // updatedAtUtc included.
    EXPECT_EQ(event.copyWith({}), event);
    // The copy passes through the same rules as a new event: 8:00 lies before the creation time of
    // 9:00, and a capacity of 2 no longer matches the 3 zones of the kept grills.
    expectArgumentError([&] { event.copyWith({.updatedAtUtc = at(8, 0)}); }, "updatedAtUtc", "");
    expectArgumentError([&] { event.copyWith({.cookingCapacity = 2}); }, "grills",
                        "assigned grill zones must equal cookingCapacity");
}

} // namespace
