/*
 * Builds database files of older schema versions, upgrades them by opening them through
 * PyrelloDatabase, and compares the result with a newly created file and with the rows the old
 * file held. The usual path is legacyschema::writeFile(), then capture() if the old rows matter,
 * then open(), and last a direct SqliteConnection that inspects the file. Table contents and
 * schema are turned into sorted texts, so that whole tables and whole schemas can be compared with
 * one ==. After the run over versions 1 to 35 come tests for single versions that move or rebuild
 * data, then failed and refused upgrades.
 */
#include "data/local/schema_upgrade.h"

#include "data/local/database_errors.h"
#include "data/local/pyrello_database.h"
#include "data/local/sqlite_connection.h"
#include "support/legacy_schema.h"
#include "support/task_helpers.h"

#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>
#include <ostream>
#include <set>

// Stands outside the unnamed namespace because GoogleTest finds printers through the argument's
// type, and QString lives in the global namespace.
void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace {

// The id that the collection 'favorites' of a version 4 file carries after the upgrade.
constexpr const char *fixedDefaultCollectionId = "3acb5304-38ff-592f-bc77-bc5cb94701e7";
// The id under which the row of primary_grill_profiles arrives in grill_profiles.
constexpr const char *primaryGrillId = "00000000-0000-4000-8000-000000000001";

// Writes a value so that its type stays visible: the number 5 becomes 5, the text 5 becomes '5',
// and a null becomes NULL. Quotes inside a text are not doubled, as the result is for comparing
// and not for running as SQL.
QString literal(const SqlValue &value)
{
    const SqlValue::Storage &storage = value.storage();
    if (const auto *integer = std::get_if<qint64>(&storage)) {
        return QString::number(*integer);
    }
    if (const auto *text = std::get_if<QString>(&storage)) {
        return QLatin1Char('\'') + *text + QLatin1Char('\'');
    }
    if (const auto *real = std::get_if<double>(&storage)) {
        return QString::number(*real);
    }
    return QStringLiteral("NULL");
}

// Reads one result column as literals, so expected texts must carry their quotes, as in
// "'anonymous'". An expression in the query needs an alias that matches `name`.
QStringList column(SqliteConnection &db, const std::string &sql, const char *name = "name")
{
    QStringList values;
    for (const SqlRow &row : db.query(sql)) {
        values << literal(row.value(QLatin1String(name)));
    }
    return values;
}

// The list includes sqlite_sequence, SQLite's own table of AUTOINCREMENT counters, which callers
// that compare rows have to leave out.
QStringList tables(SqliteConnection &db)
{
    QStringList names;
    for (const SqlRow &row : db.query("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name")) {
        names << row.text(u"name");
    }
    return names;
}

QStringList columnNames(SqliteConnection &db, const QString &table)
{
    QStringList names;
    for (const SqlRow &row : db.query("SELECT name FROM pragma_table_info(?)", {table})) {
        names << row.text(u"name");
    }
    return names;
}

qint64 count(SqliteConnection &db, const QString &table)
{
    // A table name cannot be bound as a parameter, so it is placed into the text in double quotes.
    return db.query(QStringLiteral("SELECT COUNT(*) AS n FROM \"%1\"").arg(table).toStdString())
        .front()
        .integer(u"n");
}

// The rows of a table as sorted texts of the given columns.
QStringList rows(SqliteConnection &db, const QString &table, const QStringList &columns)
{
    // Naming the columns lets an upgraded table be read through its old columns only. Their order
    // also fixes the place of each value between the bars, which the version 4 case below relies
    // on when it splits a row.
    QStringList quoted;
    for (const QString &name : columns) {
        quoted << QLatin1Char('"') + name + QLatin1Char('"');
    }
    QStringList texts;
    const std::string sql =
        QStringLiteral("SELECT %1 FROM \"%2\"").arg(quoted.join(QLatin1Char(',')), table).toStdString();
    for (const SqlRow &row : db.query(sql)) {
        QStringList values;
        for (qsizetype i = 0; i < row.size(); ++i) {
            values << literal(row.at(i));
        }
        texts << values.join(QLatin1Char('|'));
    }
    // Without ORDER BY SQLite promises no order, and a rebuilt table may well return its rows
    // differently.
    texts.sort();
    return texts;
}

// sqlite_sequence holds one row per AUTOINCREMENT table that has had an insert, with the highest
// number used so far. It exists only in a file that has such a table, so the query needs one.
std::map<QString, qint64> sequences(SqliteConnection &db)
{
    std::map<QString, qint64> counters;
    for (const SqlRow &row : db.query("SELECT name, seq FROM sqlite_sequence")) {
        counters[row.text(u"name")] = row.integer(u"seq");
    }
    return counters;
}

// What must match between an upgraded and a new file: per table the columns
// (by name: type, NOT NULL, default, place in the key), the foreign keys and
// the indexes; and the named index's SQL. Column order and table-level CHECKs
// are not compared: a column added later comes last and has no table CHECK.
std::map<QString, QStringList> shape(SqliteConnection &db)
{
    std::map<QString, QStringList> result;
    for (const QString &table : tables(db)) {
        QStringList &facts = result[table];
        for (const SqlRow &row : db.query("SELECT name, type, \"notnull\", dflt_value, pk FROM pragma_table_info(?)",
                                          {table})) {
            // The text has to stay in step with the literal that the version 4 case looks up, such
            // as "column updated_at_utc INTEGER notnull=0 default=NULL pk=0".
            facts << QStringLiteral("column %1 %2 notnull=%3 default=%4 pk=%5")
                         .arg(row.text(u"name"), row.text(u"type"), literal(row.value(u"notnull")),
                              literal(row.value(u"dflt_value")), literal(row.value(u"pk")));
        }
        // The target table is part of the fact, so a key that still points to a renamed old table
        // shows up as a difference. "to" goes through literal() because SQLite reports it as null
        // when the key names no target column.
        for (const SqlRow &row : db.query("SELECT \"table\", \"from\", \"to\", on_delete, seq FROM "
                                          "pragma_foreign_key_list(?)",
                                          {table})) {
            facts << QStringLiteral("foreign key %1.%2 from %3 seq %4 on delete %5")
                         .arg(row.text(u"table"), literal(row.value(u"to")), row.text(u"from"),
                              literal(row.value(u"seq")), row.text(u"on_delete"));
        }
        // Index names are left out here, since SQLite makes up the names of automatic ones. The
        // origin tells whether an index came from CREATE INDEX, a UNIQUE rule or the primary key.
        for (const SqlRow &index : db.query("SELECT name, \"unique\", origin, partial FROM pragma_index_list(?)",
                                            {table})) {
            QStringList keyColumns;
            // The order of columns matters in an index, so it is kept by seqno, unlike the order
            // of columns in a table.
            for (const SqlRow &part : db.query("SELECT name FROM pragma_index_info(?) ORDER BY seqno",
                                               {index.text(u"name")})) {
                keyColumns << part.text(u"name");
            }
            facts << QStringLiteral("index unique=%1 origin=%2 partial=%3 on %4")
                         .arg(literal(index.value(u"unique")), index.text(u"origin"),
                              literal(index.value(u"partial")), keyColumns.join(QLatin1Char(',')));
        }
        // Sorting is what makes the position of a column irrelevant to the comparison.
        facts.sort();
    }
    result[QStringLiteral("(named indexes)")] =
        column(db, "SELECT sql FROM sqlite_master WHERE type = 'index' AND sql IS NOT NULL ORDER BY name", "sql");
    return result;
}

class SchemaUpgradeTest : public ::testing::Test
{
protected:
    QString path(const QString &name = QStringLiteral("local.sqlite")) const { return _dir.filePath(name); }

    // The first statement upgrades the file; closing ends the shared worker.
    static void open(const QString &file)
    {
        // The file is closed on both paths, also when the upgrade throws, because callers then
        // open it directly or upgrade it again. The exception is passed on so that tests can check
        // its type.
        PyrelloDatabase database(file);
        try {
            runTask(database.customSelect("SELECT 1"));
        } catch (...) {
            runTask(database.close());
            throw;
        }
        runTask(database.close());
    }

    // The schema of a file the current version creates.
    static const std::map<QString, QStringList> &freshShape()
    {
        // Built once, on first use, and shared by all comparisons in the run.
        static const std::map<QString, QStringList> fresh = [] {
            QTemporaryDir dir;
            const QString file = dir.filePath(QStringLiteral("fresh.sqlite"));
            open(file);
            // Declared after the folder and so destroyed before it: the file is closed by the time
            // the folder is deleted.
            SqliteConnection db(file);
            return shape(db);
        }();
        return fresh;
    }

    QTemporaryDir _dir;
};

// The rows and counters of an old file before its upgrade.
struct Before
{
    // The column names are kept because the upgraded table may have more of them, and the old rows
    // must be read back through exactly these.
    std::map<QString, QStringList> columns;
    std::map<QString, QStringList> rows;
    std::map<QString, qint64> sequences;
};

// Has to run before open(), which changes the file for good.
Before capture(const QString &file)
{
    SqliteConnection db(file);
    Before before;
    for (const QString &table : tables(db)) {
        // Counters may grow during an upgrade, so they are kept apart and not compared as rows.
        if (table == u"sqlite_sequence") {
            continue;
        }
        before.columns[table] = columnNames(db, table);
        before.rows[table] = rows(db, table, before.columns[table]);
    }
    before.sequences = sequences(db);
    return before;
}

class EveryVersionTest : public SchemaUpgradeTest, public ::testing::WithParamInterface<int>
{
};

TEST_P(EveryVersionTest, UpgradesToTheNewSchemaAndKeepsEveryRow)
{
    const int version = GetParam();
    legacyschema::writeFile(path(), version);
    // Not const: the expected rows are rewritten below where the upgrade changes an id on purpose.
    Before before = capture(path());

    open(path());

    SqliteConnection db(path());
    EXPECT_EQ(db.integerPragma("PRAGMA user_version"), 36);
    std::map<QString, QStringList> upgraded = shape(db);
    if (version == 4) {
        // Added to filled rows, so without NOT NULL; the upgrade fills it at once.
        QStringList &items = upgraded[QStringLiteral("recipe_collection_items")];
        // indexOf() gives -1 if the fact is missing, and the assertion stops the test before that
        // is used as an index.
        const qsizetype at = items.indexOf(u"column updated_at_utc INTEGER notnull=0 default=NULL pk=0");
        ASSERT_GE(at, 0);
        items[at] = QStringLiteral("column updated_at_utc INTEGER notnull=1 default=NULL pk=0");
        // The changed text may belong elsewhere in the order, and the list it is compared with is
        // sorted.
        items.sort();
    }
    EXPECT_EQ(upgraded, freshShape());

    // Every old row is still there with its values (the v4 default collection under its new id).
    for (auto &[table, oldRows] : before.rows) {
        // The upgrade drops this table, so there is nothing to read back. The version 24 test
        // follows its row into grill_profiles.
        if (table == u"primary_grill_profiles") {
            continue;
        }
        // The prefix takes in the collections and their items, which both carry the collection id.
        // The queue's name starts with "pending_" and does not match.
        if (version == 4 && table.startsWith(u"recipe_collection")) {
            const qsizetype at = before.columns[table].indexOf(u"collection_id");
            for (QString &row : oldRows) {
                QStringList values = row.split(QLatin1Char('|'));
                // The captured values are literals, so the quotes belong to the text being
                // compared.
                if (values[at] == u"'favorites'") {
                    values[at] = QStringLiteral("'%1'").arg(QLatin1String(fixedDefaultCollectionId));
                }
                row = values.join(QLatin1Char('|'));
            }
            // A new id can change the place of a row, and rows() returns its texts sorted.
            oldRows.sort();
        }
        EXPECT_EQ(rows(db, table, before.columns[table]), oldRows) << table.toStdString();
    }
    // New tables start empty, but for the rows the upgrade itself moves there.
    const std::map<QString, qint64> moved = {
        {QStringLiteral("pending_recipe_collection_operations"), version == 4 ? 6 : 0},
        {QStringLiteral("grill_event_grills"), version == 26 ? 1 : 0},
        {QStringLiteral("grill_profiles"), version == 24 ? 1 : 0},
    };
    for (const QString &table : tables(db)) {
        // Only tables the old file lacked are counted; the others were compared row by row above.
        // In a version 4 file the queue must hold 6 rows, one for each of 3 collections and 3
        // memberships, while a table not listed in `moved` must hold 0.
        if (!before.rows.contains(table) && table != u"sqlite_sequence") {
            const auto expected = moved.find(table);
            EXPECT_EQ(count(db, table), expected == moved.end() ? 0 : expected->second) << table.toStdString();
        }
    }
    // No queue counter goes back: the next favorite operation is number 10.
    const std::map<QString, qint64> counters = sequences(db);
    // Copying rows into a rebuilt table carries over only the highest id among them. The version 1
    // file queues 4 and 7, so its next number would be 8, although numbers up to 9 had been used.
    // The upgrade must carry the counter over as well.
    for (const auto &[name, seq] : before.sequences) {
        if (counters.contains(name)) {
            // At least the old value and not exactly that, since an upgrade may queue rows of its
            // own.
            EXPECT_GE(counters.at(name), seq) << name.toStdString();
        } else {
            ADD_FAILURE() << "the counter of " << name.toStdString() << " is gone";
        }
    }
    // The insert gives no local_sequence, so the counter alone picks the number.
    db.run("INSERT INTO pending_favorite_operations (account_scope, operation_id, recipe_id, is_favorite, "
           "occurred_at_utc) VALUES ('anonymous', 'op-new', 'r-9', 1, 1700000999)");
    EXPECT_EQ(db.lastInsertRowId(), 10);
}

// Range() leaves out its end, so 35 is the last version tried. The names read v1, v2 and so on.
INSTANTIATE_TEST_SUITE_P(Versions1To35, EveryVersionTest, ::testing::Range(1, 36),
                         [](const auto &info) { return "v" + std::to_string(info.param); });

// Rows of version 1 have no account scope and all receive 'anonymous'. The queue keeps its numbers
// 4 and 7, gap included, so pending operations stay in their order.
TEST_F(SchemaUpgradeTest, VersionOneRowsMoveToTheAnonymousScope)
{
    legacyschema::writeFile(path(), 1);

    open(path());

    SqliteConnection db(path());
    EXPECT_EQ(column(db, "SELECT DISTINCT account_scope AS s FROM favorite_states", "s"), QStringList{"'anonymous'"});
    EXPECT_EQ(column(db, "SELECT DISTINCT account_scope AS s FROM app_metadata", "s"), QStringList{"'anonymous'"});
    EXPECT_EQ(column(db, "SELECT local_sequence || ':' || account_scope AS s FROM pending_favorite_operations "
                         "ORDER BY local_sequence",
                     "s"),
              (QStringList{"'4:anonymous'", "'7:anonymous'"}));
    // An underscore is a wildcard in LIKE, hence the escape. The query finds tables or indexes
    // still named with the suffix _v1, and none may remain.
    EXPECT_TRUE(column(db, "SELECT name FROM sqlite_master WHERE name LIKE '%\\_v1' ESCAPE '\\'").isEmpty());
}

TEST_F(SchemaUpgradeTest, VersionFourGivesTheDefaultCollectionItsIdAndQueuesEveryCollectionAndItem)
{
    legacyschema::writeFile(path(), 4);

    open(path());

    SqliteConnection db(path());
    EXPECT_EQ(column(db, "SELECT collection_id FROM recipe_collections WHERE is_default = 1", "collection_id"),
              QStringList{QStringLiteral("'%1'").arg(QLatin1String(fixedDefaultCollectionId))});
    EXPECT_EQ(count(db, QStringLiteral("recipe_collection_items")), 3);
    // IS NOT also compares nulls. With <> a row whose updated_at_utc was left null would drop out
    // of the result and the test would pass over it.
    EXPECT_TRUE(column(db, "SELECT recipe_id FROM recipe_collection_items WHERE updated_at_utc IS NOT added_at_utc",
                       "recipe_id")
                    .isEmpty());
    // Read in queue order, because a collection has to be queued before the memberships that name
    // it.
    const SqlRows operations = db.query(
        "SELECT operation_id, kind, collection_id, recipe_id, is_member, occurred_at_utc, attempt_count, "
        "account_scope FROM pending_recipe_collection_operations ORDER BY local_sequence");
    ASSERT_EQ(operations.size(), 6u); // 3 collections, then 3 memberships
    std::set<QString> ids;
    // The pattern asks for a random UUID: the third group starts with 4 and the fourth with 8, 9,
    // a or b. Anchoring makes it cover the whole id and not just a part.
    const QRegularExpression uuidV4(QRegularExpression::anchoredPattern(
        QStringLiteral("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}")));
    for (std::size_t i = 0; i < operations.size(); ++i) {
        const SqlRow &operation = operations[i];
        EXPECT_TRUE(uuidV4.match(operation.text(u"operation_id")).hasMatch()) << operation.text(u"operation_id").toStdString();
        ids.insert(operation.text(u"operation_id"));
        EXPECT_EQ(operation.text(u"kind"), i < 3 ? u"upsertCollection" : u"setMembership");
        EXPECT_EQ(operation.integer(u"attempt_count"), 0);
    }
    // A set drops duplicates, so equal sizes mean that the six ids are all different.
    EXPECT_EQ(ids.size(), operations.size());
    // The filter uses the new id. A membership still queued under 'favorites' would make the list
    // empty.
    EXPECT_EQ(column(db, "SELECT recipe_id || '@' || occurred_at_utc AS s FROM pending_recipe_collection_operations "
                         "WHERE kind = 'setMembership' AND collection_id = '3acb5304-38ff-592f-bc77-bc5cb94701e7'",
                     "s"),
              QStringList{"'r-1@1700000100'"});
}

TEST_F(SchemaUpgradeTest, VersionFourQueuesOnlyLiveRowsWithTheirScope)
{
    // A version-4 file has no deletion column yet; its live rows are all its rows.
    // The statements still skip deleted rows, and keep each row's scope.
    legacyschema::writeFile(path(), 4);
    {
        // The braces end this connection before the upgrade opens the file.
        SqliteConnection db(path());
        // One collection gets a scope other than 'anonymous', so a constant scope in the upgrade
        // could not pass.
        db.exec("UPDATE recipe_collections SET account_scope = 'someone' WHERE collection_id = 'c-summer'");
    }

    open(path());

    SqliteConnection db(path());
    EXPECT_EQ(column(db, "SELECT account_scope || ':' || collection_id AS s FROM pending_recipe_collection_operations "
                         "WHERE kind = 'upsertCollection' AND collection_id = 'c-summer'",
                     "s"),
              QStringList{"'someone:c-summer'"});
}

TEST_F(SchemaUpgradeTest, VersionTwentyFourMovesThePrimaryGrillAndTheIndexAllowsOnlyOnePrimary)
{
    legacyschema::writeFile(path(), 24);

    open(path());

    SqliteConnection db(path());
    // The row arrives with its values, the new id and the primary flag set, and the old table is
    // gone.
    EXPECT_EQ(rows(db, QStringLiteral("grill_profiles"),
                   {"grill_id", "name", "grill_type", "cooking_zones", "is_primary", "updated_at_utc"}),
              QStringList{QStringLiteral("'%1'|'Kertigrill'|'kamado'|2|1|1700009000").arg(primaryGrillId)});
    EXPECT_FALSE(tables(db).contains(u"primary_grill_profiles"));
    // The id differs from the stored one, so the refusal does not come from the key but from the
    // second row with is_primary = 1.
    EXPECT_THROW(db.run("INSERT INTO grill_profiles (grill_id, name, grill_type, cooking_zones, is_primary, "
                        "updated_at_utc) VALUES ('g-2', 'Gáz', 'gas', 2, 1, 1700009100)"),
                 DatabaseError);
}

TEST_F(SchemaUpgradeTest, VersionTwentySixGivesEachEventItsChosenGrillAsFirstGrill)
{
    legacyschema::writeFile(path(), 26);

    open(path());

    SqliteConnection db(path());
    // The event's chosen grill takes position 0. Heating minutes and target temperature stay null
    // and are not filled with a guess.
    EXPECT_EQ(rows(db, QStringLiteral("grill_event_grills"),
                   {"account_scope", "event_id", "position", "grill_profile_id", "grill_name_snapshot",
                    "cooking_zones", "heating_minutes", "target_temperature_celsius"}),
              QStringList{"'anonymous'|'e-1'|0|'g-1'|'Kertigrill'|3|NULL|NULL"});
}

TEST_F(SchemaUpgradeTest, VersionThirtyThreeRebuildsTheEventTablesUnderTheScopeTheyHad)
{
    legacyschema::writeFile(path(), 33);
    {
        // A table that already carries the scope keeps its values.
        SqliteConnection db(path());
        // Gives one of the event tables a scope column in advance, so the upgrade meets tables
        // with and without it in the same file.
        db.exec("ALTER TABLE grill_event_step_checks ADD COLUMN account_scope TEXT NOT NULL DEFAULT 'someone'");
    }

    open(path());

    SqliteConnection db(path());
    // Tables that had no scope get 'anonymous', while the prepared table keeps 'someone'.
    EXPECT_EQ(column(db, "SELECT DISTINCT account_scope AS s FROM grill_events", "s"), QStringList{"'anonymous'"});
    EXPECT_EQ(column(db, "SELECT DISTINCT account_scope AS s FROM grill_event_items", "s"), QStringList{"'anonymous'"});
    EXPECT_EQ(column(db, "SELECT DISTINCT account_scope AS s FROM grill_event_step_checks", "s"),
              QStringList{"'someone'"});
    EXPECT_EQ(count(db, QStringLiteral("grill_events")), 2);
    EXPECT_TRUE(column(db, "SELECT event_id FROM grill_events WHERE server_version IS NOT NULL OR deleted_at_utc IS "
                           "NOT NULL",
                       "event_id")
                    .isEmpty());
    // The suffix _v33 marks the tables set aside during the rebuild; none may be left over.
    EXPECT_TRUE(column(db, "SELECT name FROM sqlite_master WHERE name LIKE '%\\_v33' ESCAPE '\\'").isEmpty());
    // The rebuilt tables refer to the new grill_events: deleting an event takes its rows along.
    db.exec("PRAGMA foreign_keys = ON");
    db.exec("DELETE FROM grill_events WHERE event_id = 'e-1'");
    // The item that is left belongs to the other event, so the delete reaches no further than e-1.
    EXPECT_EQ(count(db, QStringLiteral("grill_event_items")), 1);
    EXPECT_EQ(count(db, QStringLiteral("grill_event_grill_zone_targets")), 0);
}

// A file of one of these versions without the table: the upgrade creates it
// in its new form and adds no column to it.
TEST_F(SchemaUpgradeTest, AMissingCookTableIsCreatedInItsNewForm)
{
    // Each table is tried at an early, a middle and a late version, so that different numbers of
    // upgrade steps run after it is created.
    const struct
    {
        int version;
        const char *table;
    } cases[] = {{7, "active_cook_sessions"},  {20, "active_cook_sessions"}, {34, "active_cook_sessions"},
                 {9, "cook_log_entries"},      {22, "cook_log_entries"},     {34, "cook_log_entries"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(std::to_string(c.version) + " " + c.table);
        const QString file = path(QStringLiteral("v%1-%2.sqlite").arg(c.version).arg(QLatin1String(c.table)));
        legacyschema::writeFile(file, c.version, false);
        {
            SqliteConnection db(file);
            db.exec(std::string("DROP TABLE ") + c.table);
        }

        // SQLite refuses to add a column that exists already, so a later step that extends a table
        // just created in its new form would throw here.
        ASSERT_NO_THROW(open(file));

        SqliteConnection db(file);
        EXPECT_EQ(shape(db), freshShape());
    }
}

// A failure in the middle of an upgrade leaves the file exactly as it was, so a
// run after the cause is removed succeeds.
TEST_F(SchemaUpgradeTest, AFailedUpgradeLeavesTheOldFileAndALaterRunSucceeds)
{
    // The first case fails near the start of the upgrade. The second fails after earlier steps
    // have already changed the file, so those changes have to be undone too.
    const struct
    {
        int version;
        const char *breakIt;
        const char *repair;
    } cases[] = {
        // A row the new table's CHECK refuses, met while copying (step 2).
        {1,
         "PRAGMA ignore_check_constraints = ON; "
         "INSERT INTO favorite_states (recipe_id, is_favorite, updated_at_utc) VALUES ('r-bad', 2, 1)",
         "UPDATE favorite_states SET is_favorite = 1 WHERE is_favorite = 2"},
        // A left-over table blocks the rebuild of the event tables, late in the upgrade.
        {26, "CREATE TABLE grill_events_v33 (x INTEGER)", "DROP TABLE grill_events_v33"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.version);
        const QString file = path(QStringLiteral("v%1.sqlite").arg(c.version));
        legacyschema::writeFile(file, c.version);
        {
            SqliteConnection db(file);
            db.exec(c.breakIt);
        }
        // Taken after the damage, because the damaged state is what the failed upgrade has to
        // leave in place.
        Before before = capture(file);
        const QStringList schemaBefore = [&] {
            SqliteConnection db(file);
            return column(db, "SELECT sql FROM sqlite_master ORDER BY name", "sql");
        }();

        EXPECT_THROW(open(file), DatabaseError);

        {
            SqliteConnection db(file);
            // The old number must stand, or the next run would skip the steps that were undone.
            EXPECT_EQ(db.integerPragma("PRAGMA user_version"), c.version);
            EXPECT_EQ(column(db, "SELECT sql FROM sqlite_master ORDER BY name", "sql"), schemaBefore);
            for (const auto &[table, oldRows] : before.rows) {
                EXPECT_EQ(rows(db, table, before.columns[table]), oldRows) << table.toStdString();
            }
            // The repair waits until the checks are done, and the connection closes before the
            // file is opened again.
            db.exec(c.repair);
        }
        ASSERT_NO_THROW(open(file));
        SqliteConnection db(file);
        EXPECT_EQ(db.integerPragma("PRAGMA user_version"), 36);
    }
}

TEST_F(SchemaUpgradeTest, AnUnknownVersionBelowOneIsRefused)
{
    legacyschema::writeFile(path(), 1, false);
    {
        SqliteConnection db(path());
        // SQLite stores user_version as a signed number, so a file can really hold a negative one.
        // A new file has 0, which makes -3 neither new nor a known version.
        db.exec("PRAGMA user_version = -3");
    }

    // The file is refused with a StateError, and not with the DatabaseError that a failing
    // statement gives in the test above.
    EXPECT_THROW(open(path()), StateError);
}

} // namespace
