/*
 * Runs the SQLite store for grill profiles against a real database file and pins its rules: the
 * cap on profiles, which one is primary, list order, argument checks and what a row of unknown
 * type does to a read. The fixture builds the store over the database that StoreTest opened, and
 * tests read results back through all() or primaries(), so they compare what was stored and not
 * what was passed in. Tasks run to their end before the next step, so the order of saves within a
 * test matters. The parameterized suite shares this fixture and saves a single profile per case.
 */
#include "core/errors.h"
#include "data/local/database_errors.h"
#include "data/local/grill_profile_table.h"
#include "data/repositories/sqlite_grill_profile_repository.h"
#include "store_fixture.h"
#include "support/day_times.h"
#include "support/utf8.h"

#include <sqlite3.h>

#include <functional>

namespace {

// The defaults form a valid profile, so a test spells out just the values it is about. The fixed
// 9:00 stamp makes whole profiles comparable with ==.
GrillProfile grill(const QString &id, const QString &name, bool primary = false, int zones = 2,
                   QDateTime updated = at(9, 0))
{
    return GrillProfile(id, name, GrillType::Kamado, zones, primary, updated);
}

class GrillProfileRepositoryTest : public StoreTest
{
protected:
    void SetUp() override
    {
        // The base must run first: it creates the database that the store is built over.
        StoreTest::SetUp();
        store = std::make_unique<SqliteGrillProfileRepository>(database);
    }

    std::vector<GrillProfile> all() { return runTask(store->loadAll()); }

    // Returns a list and not a single id, so that a store with no primary or with two shows up as
    // such in a comparison.
    QStringList primaries()
    {
        QStringList ids;
        for (const GrillProfile &profile : all()) {
            if (profile.isPrimary()) {
                ids << profile.grillId();
            }
        }
        return ids;
    }

    std::unique_ptr<SqliteGrillProfileRepository> store;
};

TEST_F(GrillProfileRepositoryTest, RefusesAThirteenthProfileButReSavesAnExistingOne)
{
    // Fills the store to its limit. The twelfth save must still pass; the next one is refused.
    for (int i = 1; i <= 12; ++i) {
        runTask(store->save(grill(s("g%1").arg(i), s("Grill %1").arg(i))));
    }

    const StateError error = expectThrows<StateError>(store->save(grill(s("g13"), s("One too many"))));
    EXPECT_EQ(error.message(), s("At most 12 grill profiles are allowed."));
    EXPECT_EQ(all().size(), 12u);

    // g7 is already stored, so this save replaces a row and the limit does not apply, although the
    // store is full.
    runTask(store->save(grill(s("g7"), s("Renamed"), false, 4)));
    EXPECT_EQ(all().size(), 12u);
}

TEST_F(GrillProfileRepositoryTest, DecidesThePrimaryFlagItself)
{
    runTask(store->save(grill(s("first"), s("First"), false)));
    EXPECT_EQ(primaries(), QStringList{s("first")}); // the first profile becomes primary

    runTask(store->save(grill(s("first"), s("First again"), false)));
    EXPECT_EQ(primaries(), QStringList{s("first")}); // a requested false never demotes

    runTask(store->save(grill(s("second"), s("Second"), false)));
    EXPECT_EQ(primaries(), QStringList{s("first")});

    // Saving a profile as primary has to take the flag from "first" as well, or the list would
    // hold two ids.
    runTask(store->save(grill(s("third"), s("Third"), true)));
    EXPECT_EQ(primaries(), QStringList{s("third")}); // one primary, never two

    runTask(store->remove(s("third")));
    EXPECT_TRUE(primaries().isEmpty()); // removing the primary leaves none
    runTask(store->save(grill(s("fourth"), s("Fourth"), false)));
    EXPECT_TRUE(primaries().isEmpty()); // a new profile joins a non-empty store as non-primary
}

TEST_F(GrillProfileRepositoryTest, PromotesOneProfileAndStampsOnlyIt)
{
    runTask(store->save(grill(s("a"), s("A"), true, 2, at(9, 0))));
    // The two profiles get different stamps, 9:00 and 9:30, so the 12:00 of the later promotion
    // can be traced to one row.
    runTask(store->save(grill(s("b"), s("B"), false, 2, at(9, 30))));

    // The id is well formed but unknown. The failure must come without demoting "a", which the
    // next check on primaries() confirms.
    const StateError missing = expectThrows<StateError>(store->setPrimary(s("zzz"), at(11, 0)));
    EXPECT_EQ(missing.message(), s("Grill profile not found."));
    EXPECT_EQ(primaries(), QStringList{s("a")});

    runTask(store->setPrimary(s("b"), at(12, 0)));

    const std::vector<GrillProfile> profiles = all();
    ASSERT_EQ(profiles.size(), 2u);
    // The promoted profile now lists first and carries 12:00. The other one loses its flag but
    // keeps 9:00, so demotion does not count as an update.
    EXPECT_EQ(profiles[0], grill(s("b"), s("B"), true, 2, at(12, 0)));
    EXPECT_EQ(profiles[1], grill(s("a"), s("A"), false, 2, at(9, 0)));

    // A malformed id, here with a leading blank, is an argument error, unlike the well-formed
    // unknown id above.
    const ArgumentError invalid = expectThrows<ArgumentError>(store->setPrimary(s(" b"), at(12, 0)));
    EXPECT_EQ(invalid.name(), s("grillId"));
    EXPECT_EQ(invalid.message(), s("Invalid grill ID."));
}

TEST_F(GrillProfileRepositoryTest, ListsPrimaryThenNameIgnoringCaseThenId)
{
    // Saved in the order 3, 2, 1. Id 3 leads as primary despite its name "b"; "A" and "a" are
    // equal without case, so the id puts 1 before 2.
    runTask(store->save(grill(s("3"), s("b"), true)));
    runTask(store->save(grill(s("2"), s("a"))));
    runTask(store->save(grill(s("1"), s("A"))));

    QStringList order;
    for (const GrillProfile &profile : all()) {
        order << profile.grillId();
    }
    EXPECT_EQ(order, (QStringList{s("3"), s("1"), s("2")}));
}

// One save and its expected outcome. The label ends up in the test's name, so it may hold only
// letters, digits and underscores. The profile is a function, so it is built when the test runs.
// With a null errorName the message is not read.
struct SaveCase
{
    const char *label;
    std::function<GrillProfile()> profile;
    const char *errorName; // null: saved
    const char *errorMessage;
};

class GrillProfileValidationTest : public GrillProfileRepositoryTest, public ::testing::WithParamInterface<SaveCase>
{
};

TEST_P(GrillProfileValidationTest, ValidatesBeforeAnyDatabaseWork)
{
    const SaveCase &c = GetParam();
    if (!c.errorName) {
        runTask(store->save(c.profile()));
        EXPECT_EQ(all().size(), 1u);
        return;
    }
    const ArgumentError error = expectThrows<ArgumentError>(store->save(c.profile()));
    EXPECT_EQ(error.name(), s(c.errorName));
    EXPECT_EQ(error.message(), s(c.errorMessage));
    EXPECT_TRUE(all().empty());
}

const char *const badId = "Invalid grill ID.";
const char *const badName = "Invalid grill name.";

// Lengths are tried on both sides of their limit: 64 and 65 for ids, 60 and 61 for names. The id
// of 65 comes with an empty name and still expects the id error, so the id is checked first. The
// trailing blank is a no-break space, so the check must know more than the ASCII space.
INSTANTIATE_TEST_SUITE_P(
    Rules, GrillProfileValidationTest,
    ::testing::Values(
        SaveCase{"id_of_64", [] { return grill(QString(64, u'g'), s("n")); }, nullptr, nullptr},
        SaveCase{"id_of_65", [] { return grill(QString(65, u'g'), s("")); }, "id", badId},
        SaveCase{"id_with_a_leading_blank", [] { return grill(s(" g"), s("n")); }, "id", badId},
        SaveCase{"empty_id", [] { return grill(s(""), s("n")); }, "id", badId},
        SaveCase{"name_of_60", [] { return grill(s("g"), QString(60, u'n')); }, nullptr, nullptr},
        SaveCase{"name_of_61", [] { return grill(s("g"), QString(61, u'n')); }, "name", badName},
        SaveCase{"empty_name", [] { return grill(s("g"), s("")); }, "name", badName},
        SaveCase{"name_with_a_trailing_blank", [] { return grill(s("g"), s("Kettle\u00A0")); }, "name", badName},
        SaveCase{"no_zones", [] { return grill(s("g"), s("n"), false, 0); }, "cookingZones",
                 "Cooking zones must be between 1 and 4."},
        SaveCase{"five_zones", [] { return grill(s("g"), s("n"), false, 5); }, "cookingZones",
                 "Cooking zones must be between 1 and 4."}),
    [](const auto &info) { return std::string(info.param.label); });

// The argument check counts code points, and 31 is within 60. The column refuses the 62 UTF-16
// units, so the error is InvalidRowError from the write and not ArgumentError.
TEST_F(GrillProfileRepositoryTest, ANameWithinItsCodePointsButNotItsColumnIsRefusedByTheWrite)
{
    QString name;
    for (int i = 0; i < 31; ++i) {
        name += s("\U0001F525"); // 31 code points, 62 UTF-16 units
    }

    EXPECT_THROW(runTask(store->save(grill(s("g"), name))), InvalidRowError);
    EXPECT_TRUE(all().empty());
}

TEST_F(GrillProfileRepositoryTest, AnUnknownStoredTypeFailsTheWholeList)
{
    runTask(store->save(grill(s("good"), s("Good"))));
    // Closed before the raw connection writes to the same file; database and store are made anew
    // below.
    runTask(database->close());

    // Only a file written past the schema's CHECK can hold such a row.
    sqlite3 *raw = nullptr;
    ASSERT_EQ(sqlite3_open(databasePath().toUtf8().constData(), &raw), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(raw,
                           "PRAGMA ignore_check_constraints = ON;"
                           "INSERT INTO grill_profiles (grill_id, name, grill_type, cooking_zones, is_primary, "
                           "updated_at_utc) VALUES ('odd', 'Odd', 'campfire', 1, 0, 0);",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(raw);
    // The fixture's own pointer is replaced, because TearDown closes whatever it holds. The store
    // needs rebuilding too, since the old one was made over the closed database.
    database = std::make_shared<PyrelloDatabase>(databasePath());
    store = std::make_unique<SqliteGrillProfileRepository>(database);

    // The valid "good" row does not save the read: the list fails as a whole and does not leave
    // the odd row out.
    const StateError error = expectThrows<StateError>(store->loadAll());
    EXPECT_EQ(error.message(), s("Unsupported stored grill type: campfire"));
}

} // namespace
