/*
 * Checks how grill events are written to the local tables, read back and refused, with a new
 * fixture object for each test. The tests act through the store's save, load and create, each a
 * task that runTask or expectThrows runs to its end. Results are then looked at from two sides:
 * load and events() rebuild whole GrillEvent values, while count, rows and queue() show what the
 * tables hold underneath. Some tests write to the tables directly between two store calls, to set
 * up a state the store is then asked to deal with.
 */
#include "grill_event_store_fixture.h"

#include "core/errors.h"

// Writing and reading events ---------------------------------------------------

TEST_F(GrillEventStoreTest, SaveRefusesARecipeWithoutTimingPlanAndWritesNothing)
{
    // Other tests here save r1 without trouble, so x is the recipe that causes the refusal. One
    // such recipe refuses the whole event, r1 included.
    const auto error = expectThrows<GrillEventUnavailableException>(
        store->save(event(QStringLiteral("e1"), QStringLiteral("Party"), {QStringLiteral("r1"), QStringLiteral("x")})));

    EXPECT_EQ(error.message(), QStringLiteral("Every event recipe needs a timing plan."));
    EXPECT_EQ(error.toString(), QStringLiteral("GrillEventUnavailableException: Every event recipe needs a timing plan."));
    // Counts cannot be negative, so a sum of 0 proves all three tables empty: neither the event,
    // nor its items, nor a queued operation was left behind.
    EXPECT_EQ(count("SELECT (SELECT COUNT(*) FROM grill_events) + (SELECT COUNT(*) FROM grill_event_items) "
                    "+ (SELECT COUNT(*) FROM pending_grill_event_operations)"),
              0);
}

TEST_F(GrillEventStoreTest, ReadsRecipesInTheirSavedOrderAndTheWholeEventBack)
{
    // The recipes r9, r2, r5 are in neither ascending nor descending order, so a read sorted by id
    // would give r2, r5, r9 and fail. Only r5 has a zone and the gas grill leaves its optional
    // arguments out, so set and unset values both make the round trip.
    const GrillEvent saved(GrillEvent::Fields{
        .eventId = QStringLiteral("e1"),
        .name = QStringLiteral("Summer"),
        .servingAtUtc = at(1'700'100'000),
        .cookingCapacity = 3,
        .preparationCapacity = 2,
        .preparationStationNames = {{2, QStringLiteral("Pult")}, {1, QStringLiteral("Asztal")}},
        .recipeIds = {QStringLiteral("r9"), QStringLiteral("r2"), QStringLiteral("r5")},
        .grills = {GrillEventGrill(QStringLiteral("kettle"), QStringLiteral("Kettle"), 2, 20, 220, {{2, 180}, {1, 250}}),
                   GrillEventGrill(QStringLiteral("gas"), QStringLiteral("Gas"), 1)},
        .recipeGrillAssignments = {{QStringLiteral("r9"), QStringLiteral("gas")},
                                   {QStringLiteral("r2"), QStringLiteral("kettle")},
                                   {QStringLiteral("r5"), QStringLiteral("kettle")}},
        .recipeGrillZoneAssignments = {{QStringLiteral("r5"), 2}},
        .reminderEnabled = true,
        .createdAtUtc = at(1'700'000'000),
        .updatedAtUtc = at(1'700'000'000),
    });
    runTask(store->save(saved));

    const auto loaded = runTask(store->load(QStringLiteral("e1")));
    ASSERT_TRUE(loaded);
    EXPECT_EQ(*loaded, saved);
    // Compares the order of the recipes by itself, whatever the equality above takes into account.
    EXPECT_EQ(loaded->recipeIds(), saved.recipeIds());
    EXPECT_EQ(events(), std::vector<GrillEvent>{saved});
}

TEST_F(GrillEventStoreTest, RemovingARecipeOrGrillRemovesItsRowsAndChecksAndKeepsTheOthers)
{
    // All three recipes stand on the one grill, so taking the kettle away later touches the
    // assignments of r1 and r2 as well as r3.
    const GrillEvent first = event(QStringLiteral("e1"), QStringLiteral("Party"),
                                   {QStringLiteral("r1"), QStringLiteral("r2"), QStringLiteral("r3")})
                                 .copyWith({.grills = std::vector{GrillEventGrill(QStringLiteral("kettle"),
                                                                                  QStringLiteral("Kettle"), 2)},
                                            .recipeGrillAssignments = GrillEvent::GrillAssignments{
                                                {QStringLiteral("r1"), QStringLiteral("kettle")},
                                                {QStringLiteral("r2"), QStringLiteral("kettle")},
                                                {QStringLiteral("r3"), QStringLiteral("kettle")}}});
    runTask(store->save(first));
    // The part after the colon names the grill or recipe a check belongs to. Of these six,
    // heat:kettle goes with the grill and the rest, hold and cook checks of r3 go with the recipe,
    // which leaves two.
    for (const char *key : {"heat:kettle", "prepare:r1", "cook:r2", "rest:r3", "hold:r3", "cook:r3"}) {
        runTask(database()->insert(GrillEventStepChecksCompanion{.accountScope = QStringLiteral("anonymous"),
                                                                 .eventId = QStringLiteral("e1"),
                                                                 .stepKey = QString::fromLatin1(key),
                                                                 .checkedAtUtc = at(1'700'000'100)}));
    }

    // The copy names no event id, so this save updates e1. The assignments are emptied together
    // with the grills because they would otherwise point at a kettle that is gone.
    runTask(store->save(first.copyWith({.recipeIds = QStringList{QStringLiteral("r1"), QStringLiteral("r2")},
                                        .grills = std::vector<GrillEventGrill>{},
                                        .recipeGrillAssignments = GrillEvent::GrillAssignments{},
                                        .updatedAtUtc = at(1'700'000'200)})));

    EXPECT_EQ(count("SELECT COUNT(*) FROM grill_event_items WHERE recipe_id = 'r3'"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM grill_event_recipe_assignments"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM grill_event_grills"), 0);
    QStringList kept;
    // Sorted by key, so cook:r2 comes before prepare:r1 although it was inserted after it.
    for (const SqlRow &r : rows("SELECT step_key FROM grill_event_step_checks ORDER BY step_key")) {
        kept << r.text(u"step_key");
    }
    EXPECT_EQ(kept, (QStringList{QStringLiteral("cook:r2"), QStringLiteral("prepare:r1")}));
}

TEST_F(GrillEventStoreTest, SkipsAStoredEventWithFewerThanTwoRecipes)
{
    runTask(store->save(event(QStringLiteral("e1"))));
    runTask(store->save(event(QStringLiteral("e2"))));
    // Takes the item row away beneath the store, leaving e1 with too few recipes while its row in
    // the events table stays.
    runTask(database()->customStatement("DELETE FROM grill_event_items WHERE event_id = 'e1' AND recipe_id = 'r2'", {},
                                        TableId::GrillEventItems, WriteKind::Delete));

    // The short event reads as an absent one: load gives an empty optional and does not throw.
    EXPECT_FALSE(runTask(store->load(QStringLiteral("e1"))));
    const auto listed = events();
    // Must stop the test on an empty list, since front() below needs an element.
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed.front().eventId(), QStringLiteral("e2"));
}

TEST_F(GrillEventStoreTest, LoadChecksTheIdentifier)
{
    // A null string, one of blanks only and one of 129 characters, one over the limit. The blank
    // one is two characters long, so it is refused for its content and not its length.
    for (const QString &id : {QString(), QStringLiteral(" \t"), QString(129, QLatin1Char('x'))}) {
        const auto error = expectThrows<ArgumentError>(store->load(id));
        EXPECT_EQ(error.name(), QStringLiteral("eventId"));
        EXPECT_EQ(error.message(), QStringLiteral("must contain 1-128 chars"));
    }
}

TEST_F(GrillEventStoreTest, CreateGivesANewIdTheClockAndNoReminder)
{
    const GrillEvent created = runTask(store->create({.name = QStringLiteral(" Party "),
                                                      .servingAtUtc = at(1'700'100'000),
                                                      .cookingCapacity = 2,
                                                      .recipeIds = {QStringLiteral("r1"), QStringLiteral("r2")}}));

    EXPECT_EQ(created.eventId(), operationId(1));
    EXPECT_EQ(created.name(), QStringLiteral("Party"));
    // Holds only while the fixture's clock stands still between create and this line.
    EXPECT_EQ(created.createdAtUtc(), _clock->nowUtc());
    EXPECT_FALSE(created.reminderEnabled());
    // The expected value is wrapped in an optional, so one comparison checks both that the event
    // was stored and that it equals what create returned.
    EXPECT_EQ(runTask(store->load(created.eventId())), std::optional(created));
    // Comparing the whole list also proves that create queued exactly one operation, and that it
    // carries the trimmed name.
    EXPECT_EQ(queue(), QStringList{QStringLiteral("upsertEvent #2 exp0 att0 res0 Party")});
}
