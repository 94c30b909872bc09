/*
 * Runs writes against a real SQLite database and checks which rows the row types refuse before
 * SQL, which ones SQLite's own constraints refuse, and which pass. The first two tests are tables
 * of Case entries fed to check(), which performs the write in a transaction, abandons it by
 * throwing and compares how it ended with what the case expects. The tests after them commit their
 * writes and read the rows back, covering defaults, sequence numbers, upserts, time precision,
 * prefixed joins and cascading deletes seen through watchers. They all start from the rows that
 * SetUp inserts, so a change there can shift row counts and collisions further down. The last test
 * needs no database and compares generated table definitions with exact text.
 */
#include "core/errors.h"
#include "data/local/database_errors.h"
#include "data/local/database_tables.h"
#include "database_test_support.h"

#include <sqlite3.h>

#include <functional>

namespace {

const QString scope = QStringLiteral("anonymous");
// A whole number of seconds, because stored instants lose their sub-second part. With milliseconds
// in here, comparing a row read back with the value written would fail.
const QDateTime t0 = QDateTime::fromSecsSinceEpoch(1'700'000'000, Qt::UTC);

// Builds text of an exact length for the boundary cases. The count is in QChar units, which are
// UTF-16 units, the same measure the length rules use.
QString chars(int count, QChar c = QLatin1Char('x')) { return QString(count, c); }

// A valid non-boundary profile, so a case that changes one field is refused for that field alone.
// The primary flag is a parameter because the profile from SetUp already holds the primary mark,
// and a second one collides with it.
StoredGrillProfile grillProfile(const QString &id, bool primary)
{
    return StoredGrillProfile{.grillId = id,
                              .name = QStringLiteral("Kettle"),
                              .grillType = QStringLiteral("charcoal"),
                              .cookingZones = 2,
                              .isPrimary = primary,
                              .updatedAtUtc = t0};
}

GrillEventsCompanion grillEvent(const QString &id)
{
    return GrillEventsCompanion{.accountScope = scope,
                                .eventId = id,
                                .name = QStringLiteral("Party"),
                                .servingAtUtc = t0,
                                .cookingCapacity = 2,
                                .createdAtUtc = t0,
                                .updatedAtUtc = t0};
}

// The position is a parameter so that a second grill can be added to an event without reusing
// position 0, which SetUp takes for "g1".
GrillEventGrillsCompanion eventGrill(const QString &eventId, qint64 position, const QString &grillId)
{
    return GrillEventGrillsCompanion{.accountScope = scope,
                                     .eventId = eventId,
                                     .position = position,
                                     .grillProfileId = grillId,
                                     .grillNameSnapshot = QStringLiteral("Kettle"),
                                     .cookingZones = 2};
}

// Start and completion are the same instant, which the table accepts; the case that moves
// completion one second earlier is refused. Notes and rating are left out, so they are stored as
// absent.
CookLogEntriesCompanion logEntry(const QString &logId)
{
    return CookLogEntriesCompanion{.logId = logId,
                                   .recipeId = QStringLiteral("r"),
                                   .titleJson = QStringLiteral("{\"hu\":\"Cím\"}"),
                                   .titleFallbackLanguageCode = QStringLiteral("hu"),
                                   .subtitleJson = QStringLiteral("{\"hu\":\"Al\"}"),
                                   .subtitleFallbackLanguageCode = QStringLiteral("hu"),
                                   .stepsJson = QStringLiteral("[\"a\"]"),
                                   .completedStepIndex = 0,
                                   .startedAtUtc = t0,
                                   .completedAtUtc = t0};
}

// The default channel is 64 characters because the hash must have exactly that length. The log id
// has to name an existing entry, or SQLite refuses the sample with a foreign-key error.
CookLogProbeSamplesCompanion logSample(const QString &logId, const QString &channel = chars(64, QLatin1Char('a')))
{
    return CookLogProbeSamplesCompanion{.logId = logId,
                                        .channelKeyHash = channel,
                                        .providerId = QStringLiteral("manual"),
                                        .transport = QStringLiteral("manual"),
                                        .kind = QStringLiteral("foodCore"),
                                        .temperatureMilliCelsius = 60000,
                                        .sampleBucketUtc = t0,
                                        .measuredAtUtc = t0,
                                        .receivedAtUtc = t0};
}

// The storage key is separate from the photo id because it must be unique by itself, even between
// photos of different entries.
CookLogPhotosCompanion logPhoto(const QString &photoId, const QString &logId, const QString &key)
{
    return CookLogPhotosCompanion{.photoId = photoId,
                                  .logId = logId,
                                  .storageKey = key,
                                  .byteLength = 10,
                                  .width = 1,
                                  .height = 1,
                                  .addedAtUtc = t0};
}

// Gives the four phases the same length, so their sum is four times the argument: 720 gives 2880
// minutes. The buffer stays at 480 and is not part of that sum.
TimingPlansCompanion timingPlan(qint64 each)
{
    return TimingPlansCompanion{.recipeId = QStringLiteral("r"),
                                .recipeTitleJson = QStringLiteral("{\"hu\":\"Cím\"}"),
                                .recipeTitleFallbackLanguageCode = QStringLiteral("hu"),
                                .servingAtUtc = t0,
                                .preparationMinutes = each,
                                .grillHeatingMinutes = each,
                                .cookingMinutes = each,
                                .restingMinutes = each,
                                .bufferMinutes = 480,
                                .updatedAtUtc = t0};
}

// The event is fixed to "e1", so two operations built here compete for the one queue place of that
// event even when their operation ids differ. Kind, snapshot and expected version vary because the
// table checks the kind against the snapshot.
PendingGrillEventOperationsCompanion pendingEventOperation(const QString &operationId, const QString &kind,
                                                          std::optional<QString> snapshot, qint64 expectedVersion)
{
    return PendingGrillEventOperationsCompanion{.accountScope = scope,
                                                .operationId = operationId,
                                                .kind = kind,
                                                .eventId = QStringLiteral("e1"),
                                                .expectedVersion = expectedVersion,
                                                .snapshotJson = snapshot,
                                                .occurredAtUtc = t0};
}

// Each case writes inside a transaction that is then rolled back, so the cases
// share one database holding a grill event "e1" with grill "g1", a cook-log
// entry "log1" and a primary grill profile "g1".
struct Case
{
    // Shown through SCOPED_TRACE when an expectation fails, since the loop runs many cases from
    // the same source line.
    const char *name;
    // Must let its exceptions escape, because check() learns the outcome from the exception type.
    // A case that sets nothing after this field expects the write to be accepted.
    std::function<void(SqlExecutor &)> write;
    QString refusedField{}; // refused before SQL, naming this row field …
    QString refusedRule{};  // … with this rule
    int sqliteCode = 0;     // refused by SQLite with this extended code
};

// Has a type of its own so that check() can tell a deliberate abort after a successful write from
// a refusal by the row types or by SQLite.
struct Rollback
{
};

// Holds the shared starting rows and the routine that judges one case. Tests that commit rely on
// the fixture being set up again for each test, as GoogleTest does.
class TableRulesTest : public DatabaseTest
{
protected:
    void SetUp() override
    {
        // Parents go in before the rows that refer to them. The event grill "g1" is written before
        // the profile "g1" exists, which works because an event's grill is not tied to a profile
        // by a foreign key.
        runTask(db().transaction([](SqlExecutor &tx) {
            tx.insert(grillEvent(QStringLiteral("e1")));
            tx.insert(eventGrill(QStringLiteral("e1"), 0, QStringLiteral("g1")));
            tx.insert(logEntry(QStringLiteral("log1")));
            tx.insert(grillProfile(QStringLiteral("g1"), true));
        }));
    }

    // Turns the way the transaction ended into a verdict. Reaching Rollback means the write went
    // through, InvalidRowError means a row rule stopped it, and DatabaseError means SQLite did.
    // Expectations that a case leaves empty still take part, so a refusal by the wrong layer fails
    // the case too.
    void check(const Case &c)
    {
        SCOPED_TRACE(c.name);
        try {
            runTask(db().transaction([write = c.write](SqlExecutor &tx) {
                write(tx);
                // Thrown after a successful write so that the transaction never commits and the
                // next case sees the SetUp rows unchanged. It also means that a constraint
                // deferred until commit would not be noticed here: the foreign-key cases pass
                // because SQLite raises the error at the statement itself.
                throw Rollback();
            }));
        } catch (const Rollback &) {
            // Getting here is right just for a case that names neither a field nor a code. If a
            // constraint were dropped, its case would end here and fail with "accepted".
            EXPECT_TRUE(c.refusedField.isEmpty() && c.sqliteCode == 0) << "accepted";
        } catch (const InvalidRowError &error) {
            // For a case that expects acceptance or a SQLite code the expected field is empty, so
            // a row rule firing too early shows up as a mismatch.
            EXPECT_EQ(error.name(), c.refusedField) << error.details().toStdString();
            EXPECT_EQ(error.message(), c.refusedRule);
        } catch (const DatabaseError &error) {
            // A case that expects a row rule leaves the code at 0, so a bad value that slips
            // through to SQLite and is refused there fails this comparison.
            EXPECT_EQ(error.code(), c.sqliteCode) << error.message().toStdString();
        }
    }
};

// These are extended result codes. The four share the primary code SQLITE_CONSTRAINT (19) in their
// low byte and differ above it, for example 275 for CHECK and 787 for FOREIGNKEY, so comparing
// primary codes could not tell which kind of constraint fired.
constexpr int check_ = SQLITE_CONSTRAINT_CHECK;
constexpr int unique_ = SQLITE_CONSTRAINT_UNIQUE;
constexpr int primaryKey_ = SQLITE_CONSTRAINT_PRIMARYKEY;
constexpr int foreignKey_ = SQLITE_CONSTRAINT_FOREIGNKEY;

// Refusals in this test come from the row types, so they name the field as it is spelled in C++,
// such as updatedAtUtc, and not the SQL column.
TEST_F(TableRulesTest, LengthBoundsAndRequiredValuesAreCheckedBeforeAnySql)
{
    const QString oneTo48 = QStringLiteral("must contain 1-48 chars");
    // Limits are tried from both sides where that matters: 48 characters pass and 49 fail, 2000
    // pass and 2001 fail. Required values are demanded on insert but not on update, where an
    // absent field means the column is left alone. Length rules do apply to updates: the empty
    // timer label is refused although SetUp adds no timer that the statement could touch.
    const Case cases[] = {
        {"favorite without updatedAtUtc",
         [](SqlExecutor &tx) {
             // The flag is set but the instant is not. The missing value is reported by field name
             // before SQLite could raise its own NOT NULL error.
             tx.insert(FavoriteStatesCompanion{.accountScope = scope, .recipeId = QStringLiteral("r"), .isFavorite = true});
         },
         QStringLiteral("updatedAtUtc"), QStringLiteral("is required but not present")},
        {"metadata without value",
         [](SqlExecutor &tx) { tx.insert(AppMetadataCompanion{.accountScope = scope, .key = QStringLiteral("k")}); },
         QStringLiteral("value"), QStringLiteral("is required but not present")},
        {"update with one column passes",
         [](SqlExecutor &tx) { tx.update(FavoriteStatesCompanion{.isFavorite = false}, "WHERE recipe_id = ?", {"r"}); }},
        {"collection name of 48",
         [](SqlExecutor &tx) {
             // Both texts sit exactly on their upper limits, 48 for the name and 32 for the icon
             // key, so the case fails if either comparison becomes strict.
             tx.insert(RecipeCollectionsCompanion{.accountScope = scope, .collectionId = QStringLiteral("c"),
                                                  .name = chars(48), .iconKey = chars(32), .createdAtUtc = t0,
                                                  .updatedAtUtc = t0});
         }},
        {"collection name of 49",
         [](SqlExecutor &tx) {
             // The icon key is valid here so that the name is the one field that can be refused.
             tx.insert(RecipeCollectionsCompanion{.accountScope = scope, .collectionId = QStringLiteral("c"),
                                                  .name = chars(49), .iconKey = QStringLiteral("summer"),
                                                  .createdAtUtc = t0, .updatedAtUtc = t0});
         },
         QStringLiteral("name"), oneTo48},
        {"empty icon key",
         [](SqlExecutor &tx) {
             // A null QString that is assigned counts as present with length 0. The refusal is
             // therefore the 1-32 length rule and not the one for a missing required value.
             tx.insert(RecipeCollectionsCompanion{.accountScope = scope, .collectionId = QStringLiteral("c"),
                                                  .name = QStringLiteral("n"), .iconKey = QString(),
                                                  .createdAtUtc = t0, .updatedAtUtc = t0});
         },
         QStringLiteral("iconKey"), QStringLiteral("must contain 1-32 chars")},
        {"empty timer label on update",
         [](SqlExecutor &tx) { tx.update(ActiveCookTimersCompanion{.label = QString()}, ""); },
         QStringLiteral("label"), oneTo48},
        {"channel hash of 63",
         [](SqlExecutor &tx) { tx.insert(logSample(QStringLiteral("log1"), chars(63, QLatin1Char('a')))); },
         QStringLiteral("channelKeyHash"), QStringLiteral("must contain exactly 64 chars")},
        {"notes of 2000", [](SqlExecutor &tx) { tx.update(CookLogEntriesCompanion{.notes = chars(2000)}, ""); }},
        {"notes of 2001",
         [](SqlExecutor &tx) { tx.update(CookLogEntriesCompanion{.notes = chars(2001)}, ""); },
         QStringLiteral("notes"), QStringLiteral("must contain at most 2000 chars")},
        {"absent display name, locale of 35",
         [](SqlExecutor &tx) {
             // The display name is optional: leaving it out skips its length rule. The locale is
             // at its upper limit of 35.
             tx.insert(CachedAccountProfilesCompanion{.accountScope = scope, .locale = chars(35),
                                                      .measurementSystem = QStringLiteral("metric"),
                                                      .serverVersion = 1, .updatedAtUtc = t0});
         }},
        {"locale of 1",
         [](SqlExecutor &tx) {
             tx.insert(CachedAccountProfilesCompanion{.accountScope = scope, .locale = QStringLiteral("h"),
                                                      .measurementSystem = QStringLiteral("metric"),
                                                      .serverVersion = 1, .updatedAtUtc = t0});
         },
         QStringLiteral("locale"), QStringLiteral("must contain 2-35 chars")},
        {"grill name of 31 emoji (31 code points, 62 UTF-16 units)",
         [](SqlExecutor &tx) {
             StoredGrillProfile profile = grillProfile(QStringLiteral("g2"), false);
             // The flame lies outside the Basic Multilingual Plane and takes two UTF-16 units, so
             // 31 of them measure 62 and exceed 60. Counting code points would give 31 and let the
             // name through; 30 flames, or 60 units, would still fit.
             profile.name = QString::fromUtf8("🔥").repeated(31);
             tx.insert(profile);
         },
         QStringLiteral("name"), QStringLiteral("must contain 1-60 chars")},
        {"grill id of 65",
         [](SqlExecutor &tx) { tx.insert(grillProfile(chars(65), false)); },
         QStringLiteral("grillId"), QStringLiteral("must contain 1-64 chars")},
        {"step key of 161",
         [](SqlExecutor &tx) {
             // The event "e1" exists, so nothing but the key, one character over its limit of 160,
             // stands in the way.
             tx.insert(GrillEventStepChecksCompanion{.accountScope = scope, .eventId = QStringLiteral("e1"),
                                                     .stepKey = chars(161), .checkedAtUtc = t0});
         },
         QStringLiteral("stepKey"), QStringLiteral("must contain 1-160 chars")},
    };
    for (const Case &c : cases) {
        check(c);
    }
}

// These values pass the row rules and are stopped by the database itself, which is why the
// expected field and rule stay empty and just a code is given.
TEST_F(TableRulesTest, ChecksKeysAndReferencesOfTheSchemaAreEnforcedBySqlite)
{
    // An update with an empty clause reaches every row of its table. The rating case depends on
    // this and on "log1" from SetUp: with no row to change, SQLite would evaluate no CHECK and the
    // write would count as accepted.
    const Case cases[] = {
        {"favorite flag 2",
         [](SqlExecutor &tx) {
             // Raw SQL is needed because the bool in the row type cannot carry a 2. The values are
             // positional and follow the declared column order: scope, recipe, flag, server
             // version, update time. Reordering the columns would make this row fail for another
             // reason.
             tx.execute("INSERT INTO favorite_states VALUES ('anonymous', 'r', 2, NULL, 0)", {}, TableId::FavoriteStates);
         },
         {}, {}, check_},
        {"second preferences row",
         [](SqlExecutor &tx) { tx.insert(AppPreferencesEntriesCompanion{.singletonId = 2}); }, {}, {}, check_},
        {"theme blue",
         [](SqlExecutor &tx) { tx.insert(AppPreferencesEntriesCompanion{.themeMode = QStringLiteral("blue")}); },
         {}, {}, check_},
        {"same operation id in two scopes",
         [](SqlExecutor &tx) {
             // The first insert succeeds and the second is refused, since an operation id must be
             // unique across scopes and not just within one.
             for (const char *s : {"a", "b"}) {
                 tx.insert(PendingFavoriteOperationsCompanion{.accountScope = QString::fromLatin1(s),
                                                              .operationId = QStringLiteral("op"),
                                                              .recipeId = QStringLiteral("r"), .isFavorite = true,
                                                              .occurredAtUtc = t0});
             }
         },
         {}, {}, unique_},
        {"heat-curve switch on without an instant",
         [](SqlExecutor &tx) {
             // Everything required is filled in except the instant that has to accompany the
             // switch, so the CHECK linking the two is what fires.
             tx.insert(ActiveCookSessionsCompanion{.sessionId = QStringLiteral("s"), .recipeId = QStringLiteral("r"),
                                                   .titleJson = QStringLiteral("{}"),
                                                   .titleFallbackLanguageCode = QStringLiteral("hu"),
                                                   .subtitleJson = QStringLiteral("{}"),
                                                   .subtitleFallbackLanguageCode = QStringLiteral("hu"),
                                                   .stepsJson = QStringLiteral("[]"), .startedAtUtc = t0,
                                                   .updatedAtUtc = t0, .persistProbeHistory = true});
         },
         {}, {}, check_},
        {"preflight key with underscores",
         [](SqlExecutor &tx) {
             tx.insert(CookPreflightChecksCompanion{.recipeId = QStringLiteral("r"),
                                                    .itemKey = QStringLiteral("safe_grill_area"), .updatedAtUtc = t0});
         },
         {}, {}, check_},
        {"rating 6", [](SqlExecutor &tx) { tx.update(CookLogEntriesCompanion{.rating = 6}, ""); }, {}, {}, check_},
        {"completed before started",
         [](SqlExecutor &tx) {
             auto entry = logEntry(QStringLiteral("log2"));
             // One second before the start is enough to be refused. The equal instants that
             // logEntry() supplies are allowed, so the rule is "not earlier" and not "later".
             entry.completedAtUtc = t0.addSecs(-1);
             tx.insert(entry);
         },
         {}, {}, check_},
        {"sample of a missing entry", [](SqlExecutor &tx) { tx.insert(logSample(QStringLiteral("nope"))); }, {}, {},
         foreignKey_},
        {"sample transport in other case",
         [](SqlExecutor &tx) {
             auto sample = logSample(QStringLiteral("log1"));
             // The comparison is case-sensitive: "manual" from the helper is accepted and "Manual"
             // is not.
             sample.transport = QStringLiteral("Manual");
             tx.insert(sample);
         },
         {}, {}, check_},
        {"temperature 350001",
         [](SqlExecutor &tx) {
             auto sample = logSample(QStringLiteral("log1"));
             // The unit is a thousandth of a degree, so this is 350.001 °C, while the helper's
             // 60000 stands for 60 °C.
             sample.temperatureMilliCelsius = 350001;
             tx.insert(sample);
         },
         {}, {}, check_},
        {"two photos with one storage key in two entries",
         [](SqlExecutor &tx) {
             // The second entry must exist first, or the photo "p2" would fail on its foreign key
             // before the storage key could collide.
             tx.insert(logEntry(QStringLiteral("log2")));
             tx.insert(logPhoto(QStringLiteral("p1"), QStringLiteral("log1"), QStringLiteral("k")));
             tx.insert(logPhoto(QStringLiteral("p2"), QStringLiteral("log2"), QStringLiteral("k")));
         },
         {}, {}, unique_},
        {"same shopping key from one recipe",
         [](SqlExecutor &tx) {
             // The item ids differ, so the primary key is satisfied; the clash comes from the same
             // recipe and the same normalized key.
             for (const char *id : {"i1", "i2"}) {
                 tx.insert(ShoppingListItemsCompanion{.itemId = QString::fromLatin1(id), .recipeId = QStringLiteral("r"),
                                                      .recipeTitleJson = QStringLiteral("{}"),
                                                      .recipeTitleFallbackLanguageCode = QStringLiteral("hu"),
                                                      .rawText = QStringLiteral("Salt"),
                                                      .normalizedKey = QStringLiteral("salt"), .addedAtUtc = t0,
                                                      .updatedAtUtc = t0});
             }
         },
         {}, {}, unique_},
        {"plan of 720 minutes per phase", [](SqlExecutor &tx) { tx.insert(timingPlan(720)); }},
        {"plan whose maxima add up to 2881",
         [](SqlExecutor &tx) {
             auto plan = timingPlan(720);
             // A phase without a maximum counts with its plain length, so the sum is 720 + 720 +
             // 720 + 721 = 2881. The plan of 2880 just above is accepted, which puts the limit
             // between the two.
             plan.restingMaximumMinutes = qint64(721);
             tx.insert(plan);
         },
         {}, {}, check_},
        {"old single grill with an id of 65",
         [](SqlExecutor &tx) {
             auto event = grillEvent(QStringLiteral("e2"));
             // Here the length limit is enforced by a CHECK in the table, unlike the grill id of a
             // profile, where 65 characters are refused before any SQL runs. The expected code
             // would change if the rule moved.
             event.grillProfileId = chars(65);
             event.grillNameSnapshot = QStringLiteral("Kettle");
             tx.insert(event);
         },
         {}, {}, check_},
        {"station names differing in ASCII case",
         [](SqlExecutor &tx) {
             // The lane number rises with each insert so that the two stations differ in
             // everything but the letter case of their names, which the unique rule ignores for
             // ASCII letters.
             qint64 lane = 1;
             for (const char *name : {"Prep", "PREP"}) {
                 tx.insert(GrillEventPreparationStationsCompanion{.accountScope = scope, .eventId = QStringLiteral("e1"),
                                                                  .laneNumber = lane++,
                                                                  .nameSnapshot = QString::fromLatin1(name)});
             }
         },
         {}, {}, unique_},
        {"same grill twice in an event",
         [](SqlExecutor &tx) { tx.insert(eventGrill(QStringLiteral("e1"), 1, QStringLiteral("g1"))); }, {}, {},
         unique_},
        {"zone target of a grill the event lacks",
         [](SqlExecutor &tx) {
             // The target refers to a grill within the event, not to a profile: "g9" is not among
             // the grills of "e1", so there is no parent row.
             tx.insert(GrillEventGrillZoneTargetsCompanion{.accountScope = scope, .eventId = QStringLiteral("e1"),
                                                           .grillProfileId = QStringLiteral("g9"), .zoneNumber = 1,
                                                           .targetTemperatureCelsius = 200});
         },
         {}, {}, foreignKey_},
        {"changing the grill of a row with zone targets",
         [](SqlExecutor &tx) {
             // This insert has to succeed, or the case would end with a different code. Zone 3 is
             // accepted although the event grill records two cooking zones, so the table does not
             // compare the two.
             tx.insert(GrillEventGrillZoneTargetsCompanion{.accountScope = scope, .eventId = QStringLiteral("e1"),
                                                           .grillProfileId = QStringLiteral("g1"), .zoneNumber = 3,
                                                           .targetTemperatureCelsius = 600});
             // The one event grill would turn from "g1" into "g2" and leave the zone target
             // pointing at a missing parent. SQLite refuses instead of carrying the new id over to
             // the child, so a grill with targets cannot be swapped by a plain update.
             tx.update(GrillEventGrillsCompanion{.grillProfileId = QStringLiteral("g2")}, "");
         },
         {}, {}, foreignKey_},
        {"queued delete with a snapshot",
         [](SqlExecutor &tx) {
             // A queued delete has no event content to send, so a snapshot on it is contradictory
             // and refused.
             tx.insert(pendingEventOperation(QStringLiteral("op"), QStringLiteral("deleteEvent"), QStringLiteral("{}"), 1));
         },
         {}, {}, check_},
        {"queued upsert of a new event", [](SqlExecutor &tx) {
             // An expected version of 0 is accepted for an event that is new.
             tx.insert(pendingEventOperation(QStringLiteral("op"), QStringLiteral("upsertEvent"), QStringLiteral("{}"), 0));
         }},
        {"second queued change of one event",
         [](SqlExecutor &tx) {
             // Different operation ids, same event: the queue holds one pending change per event.
             // Code that queues a further change has to replace or merge the earlier one.
             tx.insert(pendingEventOperation(QStringLiteral("op1"), QStringLiteral("upsertEvent"), QStringLiteral("{}"), 0));
             tx.insert(pendingEventOperation(QStringLiteral("op2"), QStringLiteral("upsertEvent"), QStringLiteral("{}"), 0));
         },
         {}, {}, unique_},
        {"remote delete with a snapshot",
         [](SqlExecutor &tx) {
             // A conflict says either that the remote side deleted the event or what it now
             // contains; claiming both is refused.
             tx.insert(GrillEventConflictsCompanion{.accountScope = scope, .eventId = QStringLiteral("e1"),
                                                    .remoteSnapshotJson = QStringLiteral("{}"), .remoteVersion = 2,
                                                    .remoteDeleted = true, .changedAtUtc = t0});
         },
         {}, {}, check_},
        {"measurement system in other case",
         [](SqlExecutor &tx) {
             tx.insert(PendingAccountProfileUpdatesCompanion{.accountScope = scope, .operationId = QStringLiteral("op"),
                                                             .locale = QStringLiteral("hu"),
                                                             .measurementSystem = QStringLiteral("Metric"),
                                                             .expectedVersion = 1, .queuedAtUtc = t0});
         },
         {}, {}, check_},
        {"grill type smoker", [](SqlExecutor &tx) {
             auto profile = grillProfile(QStringLiteral("g2"), false);
             profile.grillType = QStringLiteral("smoker");
             tx.insert(profile);
         },
         {}, {}, check_},
        {"second primary grill",
         [](SqlExecutor &tx) { tx.insert(grillProfile(QStringLiteral("g2"), true)); }, {}, {}, unique_},
        {"moving the primary mark in one transaction",
         [](SqlExecutor &tx) {
             // The old mark has to be cleared first. SQLite checks uniqueness at each statement
             // and not at commit, so with the two lines swapped the insert would fail like the
             // "second primary grill" case.
             tx.update(GrillProfilesCompanion{.isPrimary = false}, "");
             tx.insert(grillProfile(QStringLiteral("g2"), true));
         }},
        {"second event row with one key", [](SqlExecutor &tx) { tx.insert(grillEvent(QStringLiteral("e1"))); }, {}, {},
         primaryKey_},
    };
    for (const Case &c : cases) {
        check(c);
    }
}

TEST_F(TableRulesTest, OmittedColumnsTakeTheirSqlDefaults)
{
    // An entirely empty companion passes the required-value check, because columns with an SQL
    // default count as optional. It also must not send NULL for them, as that would override the
    // default.
    runTask(db().insert(AppPreferencesEntriesCompanion{}));
    runTask(db().insert(PendingFavoriteOperationsCompanion{.accountScope = scope, .operationId = QStringLiteral("op"),
                                                           .recipeId = QStringLiteral("r"), .isFavorite = true,
                                                           .occurredAtUtc = t0}));

    const auto preferences = runTask(db().selectFirst<AppPreferencesEntriesTable>());
    const auto operation = runTask(db().selectFirst<PendingFavoriteOperationsTable>());
    const auto profile = runTask(db().selectFirst<GrillProfilesTable>());
    // Stops the test before the optionals are dereferenced below.
    ASSERT_TRUE(preferences && operation && profile);
    // The id 1 and the theme 'system' come from DEFAULT clauses, while the locale has none and
    // stays NULL, read back as nullopt.
    EXPECT_EQ(*preferences, (StoredAppPreferences{.singletonId = 1, .localeCode = std::nullopt,
                                                  .themeMode = QStringLiteral("system")}));
    EXPECT_EQ(operation->attemptCount, 0);
    EXPECT_TRUE(profile->isPrimary);
}

// Local sequences give queued operations an order, so a number must not return after its row is
// gone.
TEST_F(TableRulesTest, AutoIncrementSequencesAreNeverReused)
{
    const auto enqueue = [this](const QString &operationId) {
        runTask(db().insert(PendingRecipeCollectionOperationsCompanion{
            .accountScope = scope, .operationId = operationId, .kind = QStringLiteral("deleteCollection"),
            .collectionId = QStringLiteral("c"), .occurredAtUtc = t0}));
    };
    enqueue(QStringLiteral("op1"));
    enqueue(QStringLiteral("op2"));
    // The empty clause deletes every row. An ordinary integer key would start again at 1 on the
    // emptied table, and that is the difference this test looks for.
    runTask(db().deleteWhere<PendingRecipeCollectionOperationsTable>(""));
    enqueue(QStringLiteral("op3"));

    const auto rows = runTask(db().select<PendingRecipeCollectionOperationsTable>());
    ASSERT_EQ(rows.size(), 1u);
    // "op1" and "op2" took 1 and 2, and SQLite remembers the highest number given out, so "op3"
    // gets 3.
    EXPECT_EQ(rows.front().localSequence, 3);
}

TEST_F(TableRulesTest, UpsertsUpdateOnlyWhatTheyCarry)
{
    // Leaves the server version unset, the way a local change would, so that the later upsert
    // shows what happens to a column it does not carry.
    const auto local = [](bool isFavorite, qint64 seconds) {
        return FavoriteStatesCompanion{.accountScope = scope, .recipeId = QStringLiteral("r"),
                                       .isFavorite = isFavorite, .updatedAtUtc = t0.addSecs(seconds)};
    };
    runTask(db().upsert(local(true, 0)));
    runTask(db().update(FavoriteStatesCompanion{.serverVersion = qint64(7)}, "WHERE recipe_id = ?", {"r"}));
    // Conflicts with the existing row for "r" and updates the flag and the time in place. An
    // upsert that deleted and reinserted the row would lose the server version of 7 set by the
    // line above.
    runTask(db().upsert(local(false, 5)));

    const auto rows = runTask(db().select<FavoriteStatesTable>());
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows.front(), (StoredFavorite{.accountScope = scope, .recipeId = QStringLiteral("r"), .isFavorite = false,
                                            .serverVersion = 7, .updatedAtUtc = t0.addSecs(5)}));

    // An expression computes the new value in SQL.
    runTask(db().insert(PendingRecipeCollectionOperationsCompanion{
        .accountScope = scope, .operationId = QStringLiteral("op"), .kind = QStringLiteral("deleteCollection"),
        .collectionId = QStringLiteral("c"), .occurredAtUtc = t0}));
    for (int i = 0; i < 2; ++i) {
        // The addition happens inside SQLite on the stored value, so no earlier read is needed.
        // From the default 0, two rounds give 2; the scope and operation id are bound as
        // parameters in the order of the question marks.
        runTask(db().update(PendingRecipeCollectionOperationsCompanion{.attemptCount = SqlExpression("attempt_count + 1")},
                            "WHERE account_scope = ? AND operation_id = ?", {scope, "op"}));
    }
    EXPECT_EQ(runTask(db().selectFirst<PendingRecipeCollectionOperationsTable>())->attemptCount, 2);
}

TEST_F(TableRulesTest, InstantsKeepWholeSecondsAndJoinsMapByPrefix)
{
    auto entry = logEntry(QStringLiteral("log2"));
    // 999 ms separates cutting off from rounding: cutting gives second 1'700'000'000, rounding
    // would give 1'700'000'001.
    entry.startedAtUtc = QDateTime::fromMSecsSinceEpoch(1'700'000'000'999, Qt::UTC);
    entry.completedAtUtc = QDateTime::fromMSecsSinceEpoch(1'700'000'001'500, Qt::UTC);
    runTask(db().insert(entry));

    // Each column is aliased with the prefix "e." so that a joined row can hold several tables
    // side by side. The bare log_id with the value 'shadow' is a decoy: if readRow() ignored the
    // prefix, the id checked below would be 'shadow' instead of "log2".
    const SqlRows rows = runTask(db().customSelect(
        "SELECT e.log_id AS \"e.log_id\", e.started_at_utc AS \"e.started_at_utc\", 'shadow' AS log_id, "
        "e.recipe_id AS \"e.recipe_id\", e.title_json AS \"e.title_json\", e.title_fallback_language_code AS "
        "\"e.title_fallback_language_code\", e.subtitle_json AS \"e.subtitle_json\", "
        "e.subtitle_fallback_language_code AS \"e.subtitle_fallback_language_code\", e.steps_json AS "
        "\"e.steps_json\", e.completed_step_index AS \"e.completed_step_index\", e.completed_at_utc AS "
        "\"e.completed_at_utc\", e.source_locale AS \"e.source_locale\", e.image_asset_name AS "
        "\"e.image_asset_name\", e.notes AS \"e.notes\", e.rating AS \"e.rating\" "
        "FROM cook_log_entries e WHERE e.log_id = ?",
        {"log2"}));
    ASSERT_EQ(rows.size(), 1u);
    const CookLogEntryRow row = readRow<CookLogEntriesTable>(rows.front(), u"e");

    EXPECT_EQ(row.logId, QStringLiteral("log2"));
    EXPECT_EQ(row.startedAtUtc, QDateTime::fromSecsSinceEpoch(1'700'000'000, Qt::UTC));
    EXPECT_EQ(row.completedAtUtc, QDateTime::fromSecsSinceEpoch(1'700'000'001, Qt::UTC));
    EXPECT_FALSE(row.notes.has_value());
}

// Watches how many rows a table holds; one entry per delivery.
template<typename Table>
struct CountWatch
{
    // Passed to listen() as the context object of the callback. As a QObject it cannot be copied
    // or moved, which also pins this struct in place and keeps the captured this pointer valid.
    QObject context;
    std::vector<qint64> counts;
    // Declared last so that it is destroyed first, while the counts and the context that the
    // callback uses still exist.
    WatchSubscription subscription;

    explicit CountWatch(PyrelloDatabase &database)
    {
        // The counting query is tied to the id of its own table. A deletion that SQLite cascades
        // into that table must therefore be reported for the child table as well, or no new count
        // would arrive.
        subscription = database
                           .watch(Table::schema().id,
                                  [](SqlExecutor &tx) { return qint64(tx.selectRows<Table>().size()); })
                           .listen(&context, [this](qint64 count) { counts.push_back(count); });
    }
};

TEST_F(TableRulesTest, DeletingAParentRemovesItsChildrenAndTellsTheirWatchers)
{
    // Builds rows that should survive next to rows that should go: "log1" has a sample and a
    // photo, "log2" one photo, and both grills of "e1" have a zone target. The recipe assignment
    // belongs to "g1", so removing "g2" must leave it alone.
    runTask(db().transaction([](SqlExecutor &tx) {
        tx.insert(logSample(QStringLiteral("log1")));
        tx.insert(logPhoto(QStringLiteral("p1"), QStringLiteral("log1"), QStringLiteral("k1")));
        tx.insert(logEntry(QStringLiteral("log2")));
        tx.insert(logPhoto(QStringLiteral("p2"), QStringLiteral("log2"), QStringLiteral("k2")));
        // No profile "g2" exists, and the commit still succeeds, because event grills keep their
        // own snapshot instead of requiring a profile.
        tx.insert(eventGrill(QStringLiteral("e1"), 1, QStringLiteral("g2")));
        for (const char *grill : {"g1", "g2"}) {
            tx.insert(GrillEventGrillZoneTargetsCompanion{.accountScope = scope, .eventId = QStringLiteral("e1"),
                                                          .grillProfileId = QString::fromLatin1(grill),
                                                          .zoneNumber = 1, .targetTemperatureCelsius = 200});
        }
        tx.insert(GrillEventRecipeAssignmentsCompanion{.accountScope = scope, .eventId = QStringLiteral("e1"),
                                                       .recipeId = QStringLiteral("r"),
                                                       .grillProfileId = QStringLiteral("g1")});
        tx.insert(GrillEventStepChecksCompanion{.accountScope = scope, .eventId = QStringLiteral("e1"),
                                                .stepKey = QStringLiteral("heat:g1"), .checkedAtUtc = t0});
    }));
    CountWatch<CookLogProbeSamplesTable> samples(db());
    CountWatch<CookLogPhotosTable> photos(db());
    CountWatch<GrillEventGrillZoneTargetsTable> zoneTargets(db());
    CountWatch<GrillEventRecipeAssignmentsTable> assignments(db());
    CountWatch<GrillEventStepChecksTable> stepChecks(db());
    // Lets the starting counts arrive before anything is deleted; the first element of each
    // expected list is that delivery.
    settle(db());

    runTask(db().deleteWhere<CookLogEntriesTable>("WHERE log_id = ?", {"log1"}));
    runTask(db().deleteWhere<GrillEventGrillsTable>("WHERE grill_profile_id = ?", {"g2"}));
    settle(db());
    // Each list is compared whole, so a missing notification and a surplus one both fail. The
    // photos go from 2 to 1 because the one of "log2" stays.
    EXPECT_EQ(samples.counts, (std::vector<qint64>{1, 0}));
    EXPECT_EQ(photos.counts, (std::vector<qint64>{2, 1}));
    EXPECT_EQ(zoneTargets.counts, (std::vector<qint64>{2, 1}));
    // A single entry means that removing "g2" brought no further delivery here, not even one
    // repeating the count of 1.
    EXPECT_EQ(assignments.counts, (std::vector<qint64>{1}));

    // One delete reaches the zone targets, assignments and step checks of the event. The last zone
    // target, that of "g1", takes its count from 1 to 0.
    runTask(db().deleteWhere<GrillEventsTable>("WHERE event_id = ?", {"e1"}));
    settle(db());
    EXPECT_EQ(zoneTargets.counts, (std::vector<qint64>{2, 1, 0}));
    EXPECT_EQ(assignments.counts, (std::vector<qint64>{1, 0}));
    EXPECT_EQ(stepChecks.counts, (std::vector<qint64>{1, 0}));
}

TEST(TableDefinitionTest, CreateStatementFollowsTheDeclaredColumns)
{
    // The text is compared exactly, so column order, quoting and constraint order all matter. The
    // bool column gets its CHECK for 0 and 1 here, the one that refuses the flag 2 in the raw
    // insert above.
    EXPECT_EQ(createTableSql(FavoriteStatesTable::schema()),
              QStringLiteral("CREATE TABLE IF NOT EXISTS \"favorite_states\" (\"account_scope\" TEXT NOT NULL, "
                             "\"recipe_id\" TEXT NOT NULL, \"is_favorite\" INTEGER NOT NULL CHECK (\"is_favorite\" IN "
                             "(0, 1)), \"server_version\" INTEGER NULL, \"updated_at_utc\" INTEGER NOT NULL, PRIMARY "
                             "KEY (\"account_scope\", \"recipe_id\"));"));
    // The table-level checks follow the primary key, and their column names stand unquoted, unlike
    // those in the generated column parts.
    EXPECT_EQ(createTableSql(AppPreferencesEntriesTable::schema()),
              QStringLiteral("CREATE TABLE IF NOT EXISTS \"app_preferences\" (\"singleton_id\" INTEGER NOT NULL "
                             "DEFAULT 1, \"locale_code\" TEXT NULL, \"theme_mode\" TEXT NOT NULL DEFAULT 'system', "
                             "PRIMARY KEY (\"singleton_id\"), CHECK (singleton_id = 1), CHECK (theme_mode IN "
                             "('system', 'light', 'dark')));"));
    // SQLite accepts AUTOINCREMENT only directly after PRIMARY KEY in the definition of an INTEGER
    // column, so this key must be written with the column and not as a table-level clause like the
    // two above.
    EXPECT_EQ(columnDefinitionSql(PendingFavoriteOperationsTable::schema().columns[0]),
              QStringLiteral("\"local_sequence\" INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT"));
}

} // namespace
