/*
 * Checks how timing plans travel between the store and their database rows: maxima written as
 * null, replacing and removing, live lists, and titles that cannot be read. Tests write through
 * the store, or past it with storeRawTitle(), and then look from the other side, by selecting raw
 * rows or by loading plans. Watch tests collect deliveries in a WatchRecorder and wait on the
 * event loop, since a watch delivers later and not within the call.
 */
#include "core/errors.h"
#include "data/local/timing_plan_table.h"
#include "data/repositories/sqlite_timing_plan_repository.h"
#include "store_fixture.h"
#include "support/day_times.h"
#include "support/utf8.h"

namespace {

// The minimum equals the maximum for every part but cooking, whose minimum is 30. The default of
// 30 therefore gives a plan without any range, while 45 gives one range, 30 to 45.
TimingPlan makePlan(const QString &recipeId, const QDateTime &servingAt, int cookingMaximum = 30)
{
    return TimingPlan(TimingPlan::Fields{
        .recipeId = recipeId,
        .recipeTitle = LocalizedText({{s("hu"), s("Csirkeszárny")}, {s("en"), s("Chicken wings")}}, s("hu")),
        .servingAtUtc = servingAt,
        .preparationMinutes = 20,
        .preparationMaximumMinutes = 20,
        .grillHeatingMinutes = 20,
        .grillHeatingMaximumMinutes = 20,
        .cookingMinutes = 30,
        .cookingMaximumMinutes = cookingMaximum,
        .restingMinutes = 10,
        .restingMaximumMinutes = 10,
        .bufferMinutes = 15,
        .reminderEnabled = true,
        .updatedAtUtc = at(9, 0),
    });
}

class TimingPlanRepositoryTest : public StoreTest
{
protected:
    void SetUp() override
    {
        StoreTest::SetUp();
        store = std::make_unique<SqliteTimingPlanRepository>(database);
    }

    // A row written past the store, as an older build or a damaged file might hold it.
    void storeRawTitle(const QString &recipeId, const QString &titleJson)
    {
        // Only the title varies; the other values are plain and readable, so a failing read points
        // to the title. Being an upsert, a second call with the same id overwrites the row.
        runTask(database->upsert(TimingPlansCompanion{
            .recipeId = recipeId,
            .recipeTitleJson = titleJson,
            .recipeTitleFallbackLanguageCode = s("hu"),
            .servingAtUtc = at(18, 0),
            .preparationMinutes = qint64(0),
            .preparationMaximumMinutes = std::nullopt,
            .grillHeatingMinutes = qint64(0),
            .grillHeatingMaximumMinutes = std::nullopt,
            .cookingMinutes = qint64(10),
            .cookingMaximumMinutes = std::nullopt,
            .restingMinutes = qint64(0),
            .restingMaximumMinutes = std::nullopt,
            .bufferMinutes = qint64(0),
            .reminderEnabled = false,
            .updatedAtUtc = at(9, 0),
        }));
    }

    std::unique_ptr<SqliteTimingPlanRepository> store;
};

// A maximum equal to its minimum is stored as null, and reading fills it in again from the
// minimum: preparation 20 to 20 becomes 20 and null, then 20 to 20 once more. That is why the
// loaded plan equals the saved one.
TEST_F(TimingPlanRepositoryTest, StoresSingleValuesAsNullMaximaAndReadsThemBack)
{
    const TimingPlan single = makePlan(s("r1"), at(18, 0));
    const TimingPlan ranged = makePlan(s("r2"), at(18, 0), 45);

    runTask(store->save(single));
    runTask(store->save(ranged));

    // Sorted by id, so rows[0] is r1 without ranges and rows[1] is r2 with its cooking range.
    const auto rows = runTask(database->select<TimingPlansTable>("ORDER BY recipe_id"));
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].preparationMaximumMinutes, std::nullopt);
    EXPECT_EQ(rows[0].grillHeatingMaximumMinutes, std::nullopt);
    EXPECT_EQ(rows[0].cookingMaximumMinutes, std::nullopt);
    EXPECT_EQ(rows[0].restingMaximumMinutes, std::nullopt);
    EXPECT_EQ(rows[1].cookingMaximumMinutes, 45);
    // The JSON keeps the languages in the order they were given, without blanks, and writes "á" as
    // itself and not as an escape.
    EXPECT_EQ(rows[0].recipeTitleJson, s(R"({"hu":"Csirkeszárny","en":"Chicken wings"})"));

    const std::optional<TimingPlan> loaded = runTask(store->load(s("r1")));
    ASSERT_TRUE(loaded.has_value());
    EXPECT_EQ(*loaded, single);
    EXPECT_FALSE(loaded->hasAnyRange());
    EXPECT_EQ(runTask(store->load(s("r2"))), ranged);
    EXPECT_EQ(runTask(store->load(s("missing"))), std::nullopt);
}

TEST_F(TimingPlanRepositoryTest, SaveReplacesAndRemoveForgets)
{
    runTask(store->save(makePlan(s("r1"), at(18, 0), 45)));
    const TimingPlan replacement = makePlan(s("r1"), at(20, 0));

    runTask(store->save(replacement));
    EXPECT_EQ(runTask(store->load(s("r1"))), replacement);
    // The first save stored 45 here. The replacement has no range, so its null must overwrite the
    // 45; a save that skipped null values would leave the old maximum behind.
    EXPECT_EQ(runTask(database->select<TimingPlansTable>()).front().cookingMaximumMinutes, std::nullopt);

    runTask(store->remove(s("r1")));
    // Removing an id that was never stored succeeds quietly.
    runTask(store->remove(s("never-planned")));
    EXPECT_EQ(runTask(store->load(s("r1"))), std::nullopt);
}

TEST_F(TimingPlanRepositoryTest, WatchListsPlansByServingTimeAfterEveryChange)
{
    runTask(store->save(makePlan(s("later"), at(19, 0))));
    // Declared before the subscription and so destroyed after it; the callbacks hold a pointer to
    // this recorder.
    WatchRecorder<std::vector<TimingPlan>> recorder;
    Subscription subscription = store->watchPlans(&recorder.context, recorder.onValue(), recorder.onError());
    // Subscribing delivers the current list without a change. Waiting for it here means that the
    // second delivery below belongs to the save.
    ASSERT_TRUE(eventually([&] { return recorder.values.size() == 1; }));

    runTask(store->save(makePlan(s("earlier"), at(17, 0))));

    ASSERT_TRUE(eventually([&] { return recorder.values.size() == 2; }));
    const std::vector<TimingPlan> &plans = recorder.values.back();
    ASSERT_EQ(plans.size(), 2u);
    // 17:00 comes before 19:00 although it was saved second, so the order is not that of
    // insertion.
    EXPECT_EQ(plans[0].recipeId(), s("earlier"));
    EXPECT_EQ(plans[1].recipeId(), s("later"));

    subscription.cancel();
    runTask(store->remove(s("later")));
    runTask(store->load(s("earlier"))); // a later job: any delivery would have come by now
    EXPECT_EQ(recorder.values.size(), 2u);
    EXPECT_TRUE(recorder.errors.empty());
}

TEST_F(TimingPlanRepositoryTest, InvalidStoredTitlesFailReadsAndAreKept)
{
    const char *const invalid = "Stored timing-plan title is invalid.";
    struct Case
    {
        const char *json;
        const char *message; // null: the JSON reader's own message
    };
    // The first four texts are valid JSON of the wrong form: no language, an empty title, a
    // number, an array. They share one message. The last does not parse at all, so its message is
    // only required to be some other, non-empty text.
    for (const Case &c : {Case{"{}", invalid}, Case{R"({"hu":""})", invalid}, Case{R"({"hu":5})", invalid},
                          Case{R"(["hu"])", invalid}, Case{"not json", nullptr}}) {
        SCOPED_TRACE(c.json);
        // The same id in each pass, so the cases overwrite one another and a single row is left
        // for the count at the end.
        storeRawTitle(s("broken"), s(c.json));

        const FormatError error = expectThrows<FormatError>(store->load(s("broken")));
        if (c.message) {
            EXPECT_EQ(error.message(), s(c.message));
        } else {
            EXPECT_NE(error.message(), s(invalid));
            EXPECT_FALSE(error.message().isEmpty());
        }

        WatchRecorder<std::vector<TimingPlan>> recorder;
        Subscription subscription = store->watchPlans(&recorder.context, recorder.onValue(), recorder.onError());
        // A watch reports the bad row through its error callback and delivers no list, not even
        // one without that row.
        ASSERT_TRUE(eventually([&] { return !recorder.errors.empty(); }));
        EXPECT_THROW(std::rethrow_exception(recorder.errors.front()), FormatError);
        EXPECT_TRUE(recorder.values.empty());
    }
    EXPECT_EQ(runTask(database->select<TimingPlansTable>()).size(), 1u); // nothing repaired or removed
}

} // namespace
