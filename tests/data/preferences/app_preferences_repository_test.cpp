/*
 * Checks how the single row of app preferences is loaded and saved, against a real SQLite file in
 * a temporary directory. The tests act through the repository and then look at the table directly,
 * or plant a row directly and load it through the repository, so the two directions are checked
 * apart. Failures come as typed errors: a bad argument is refused before a write, and an
 * unreadable file surfaces as a database error on first use.
 */
#include "data/repositories/sqlite_app_preferences_repository.h"

#include "data/local/database_errors.h"
#include "data/local/favorite_tables.h"
#include "data/local/pyrello_database.h"
#include "support/task_helpers.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Member order matters: the directory must exist before the database path is built from it, and
// the repository takes the finished database pointer. The destructor body runs before the members
// go, so the database is closed while its directory still exists.
class AppPreferencesRepositoryTest : public ::testing::Test
{
protected:
    AppPreferencesRepositoryTest()
        : _database(std::make_shared<PyrelloDatabase>(_dir.filePath(QStringLiteral("local.sqlite"))))
        , _store(_database)
    {
    }

    ~AppPreferencesRepositoryTest() override { runTask(_database->close()); }

    std::vector<StoredAppPreferences> storedRows()
    {
        return runTask(_database->select<AppPreferencesEntriesTable>());
    }

    // Goes around the repository, so a test can plant values that setLocaleCode would refuse or
    // trim, such as a blank code.
    void storeRow(const std::optional<QString> &localeCode, const QString &themeMode)
    {
        runTask(_database->insert(
            AppPreferencesEntriesCompanion{.singletonId = 1, .localeCode = localeCode, .themeMode = themeMode}));
    }

    QTemporaryDir _dir;
    std::shared_ptr<PyrelloDatabase> _database;
    SqliteAppPreferencesRepository _store;
};

TEST_F(AppPreferencesRepositoryTest, AnEmptyTableLoadsTheDefaultsWithoutWriting)
{
    const AppPreferences loaded = runTask(_store.load());

    EXPECT_EQ(loaded, AppPreferences{});
    EXPECT_TRUE(storedRows().empty());
}

TEST_F(AppPreferencesRepositoryTest, TheFirstWriteCreatesTheRowFromTheTableDefaults)
{
    runTask(_store.setThemeMode(AppThemePreference::Dark));

    // The row is compared as stored: id 1, no locale and the theme as the text "dark", not as an
    // enum value.
    EXPECT_EQ(storedRows(), (std::vector<StoredAppPreferences>{{1, std::nullopt, QStringLiteral("dark")}}));
    EXPECT_EQ(runTask(_store.load()), (AppPreferences{std::nullopt, AppThemePreference::Dark}));
}

TEST_F(AppPreferencesRepositoryTest, EachWriteKeepsTheOtherColumn)
{
    runTask(_store.setLocaleCode(QStringLiteral("en")));
    runTask(_store.setThemeMode(AppThemePreference::Light));
    EXPECT_EQ(runTask(_store.load()), (AppPreferences{QStringLiteral("en"), AppThemePreference::Light}));

    // Passing nullopt clears the locale rather than meaning "leave as is"; the light theme written
    // before must survive.
    runTask(_store.setLocaleCode(std::nullopt));
    EXPECT_EQ(storedRows(), (std::vector<StoredAppPreferences>{{1, std::nullopt, QStringLiteral("light")}}));
}

TEST_F(AppPreferencesRepositoryTest, LocaleCodesAreTrimmedAndBounded)
{
    const QString longest(35, QLatin1Char('x'));
    // Length counts after trimming. The second case has 37 characters as given, and loses a
    // no-break space and a U+FEFF to leave the 35 allowed.
    const struct
    {
        std::optional<QString> given;
        std::optional<QString> stored;
    } accepted[] = {
        {QStringLiteral(" hu\t"), QStringLiteral("hu")},
        {QStringLiteral("\u00a0") + longest + QStringLiteral("\ufeff"), longest},
        {std::nullopt, std::nullopt},
    };
    for (const auto &c : accepted) {
        SCOPED_TRACE(c.given.value_or(QStringLiteral("(none)")).toStdString());
        runTask(_store.setLocaleCode(c.given));
        ASSERT_EQ(storedRows().size(), 1u);
        EXPECT_EQ(storedRows().front().localeCode, c.stored);
    }
}

TEST_F(AppPreferencesRepositoryTest, AnInvalidLocaleCodeIsRefusedBeforeAnythingIsWritten)
{
    // An empty string is not the same as nullopt: it counts as a provided code and is refused. The
    // last entry is 38 characters long and still 36 after trimming, one too many.
    const QString refused[] = {QString(), QStringLiteral("   "),
                               QStringLiteral(" ") + QString(36, QLatin1Char('x')) + QStringLiteral(" ")};
    for (const QString &code : refused) {
        SCOPED_TRACE(code.toStdString());
        const auto error = expectThrows<InvalidArgumentValueError>(_store.setLocaleCode(code));

        EXPECT_EQ(error.name(), QStringLiteral("localeCode"));
        EXPECT_EQ(error.message(), QStringLiteral("must contain 1-35 characters when provided"));
        // The error carries the code as the caller gave it, with its outer spaces.
        EXPECT_EQ(error.invalidValue(), code);
        EXPECT_TRUE(storedRows().empty());
    }
}

TEST_F(AppPreferencesRepositoryTest, LoadingTrimsTheCodeAndMatchesTheThemeExactly)
{
    // A stored blank locale loads as no locale instead of failing, and "HU" keeps its capitals.
    const struct
    {
        std::optional<QString> localeCode;
        QString themeMode;
        AppPreferences expected;
    } cases[] = {
        {QStringLiteral("  "), QStringLiteral("dark"), {std::nullopt, AppThemePreference::Dark}},
        {QStringLiteral(" de "), QStringLiteral("light"), {QStringLiteral("de"), AppThemePreference::Light}},
        {QStringLiteral("HU"), QStringLiteral("system"), {QStringLiteral("HU"), AppThemePreference::System}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.themeMode.toStdString());
        runTask(_database->deleteWhere<AppPreferencesEntriesTable>("WHERE 1"));
        storeRow(c.localeCode, c.themeMode);

        EXPECT_EQ(runTask(_store.load()), c.expected);
    }
}

TEST(AppPreferencesRepositoryFailureTest, AFileThatIsNoDatabaseFailsTheLoad)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("local.sqlite"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The bytes lack the header that SQLite files begin with, so the file exists but cannot be
    // read as a database.
    file.write(QByteArray(4096, 'x'));
    file.close();
    // Construction stands outside the expectations and must succeed; the error is due when load or
    // setThemeMode first needs the file. Closing must still work afterwards.
    auto database = std::make_shared<PyrelloDatabase>(path);
    SqliteAppPreferencesRepository store(database);

    expectThrows<DatabaseError>(store.load());
    expectThrows<DatabaseError>(store.setThemeMode(AppThemePreference::Dark));

    runTask(database->close());
}

} // namespace
