/*
 * Maps one database row to the app preferences and back. Reading is lenient: a missing row, a
 * blank locale or an unknown theme name falls back to the default. Writing a locale is strict and
 * fails before a transaction is made. Both setters hand the shared row writer a change set that
 * names their own column, so setting the theme leaves the locale alone and the other way round.
 */
#include "data/repositories/sqlite_app_preferences_repository.h"

#include "data/local/favorite_tables.h"
#include "data/local/pyrello_database.h"
#include "domain/models/text_trim.h"

// Each database call becomes a task in its own statement before it is
// awaited: g++ 12 mishandles temporaries inside a co_await expression.

namespace {

// Creates the row from the table's defaults unless it exists, then applies `changes`.
void writeRow(SqlExecutor &executor, const AppPreferencesEntriesCompanion &changes)
{
    // The insert has to come first, since an update alone would match nothing while the table is
    // empty. OrIgnore leaves an existing row as it is.
    executor.insert(AppPreferencesEntriesCompanion{}, InsertMode::OrIgnore);
    executor.update(changes, "WHERE singleton_id = 1");
}

} // namespace

SqliteAppPreferencesRepository::SqliteAppPreferencesRepository(std::shared_ptr<PyrelloDatabase> database)
    : _database(std::move(database))
{
}

QCoro::Task<AppPreferences> SqliteAppPreferencesRepository::load()
{
    auto read = _database->select<AppPreferencesEntriesTable>("WHERE singleton_id = 1");
    const std::vector<StoredAppPreferences> rows = co_await std::move(read);
    AppPreferences preferences;
    if (rows.empty()) {
        co_return preferences;
    }
    const StoredAppPreferences &row = rows.front();
    // A stored code of white space counts as not set.
    if (row.localeCode) {
        const QString code = trimEcmaScriptWhitespace(*row.localeCode);
        if (!code.isEmpty()) {
            preferences.localeCode = code;
        }
    }
    preferences.themePreference = appThemePreferenceFromName(row.themeMode).value_or(AppThemePreference::System);
    co_return preferences;
}

QCoro::Task<> SqliteAppPreferencesRepository::setLocaleCode(std::optional<QString> localeCode)
{
    std::optional<QString> code;
    if (localeCode) {
        // The limit applies to the trimmed text, which is also what is stored: " hu " is saved as
        // "hu". The error carries the untrimmed input. No value at all skips the check and is
        // written as null.
        code = trimEcmaScriptWhitespace(*localeCode);
        if (code->isEmpty() || code->size() > maximumLocaleCodeLength) {
            throw InvalidArgumentValueError(QStringLiteral("localeCode"),
                                            QStringLiteral("must contain 1-35 characters when provided"),
                                            *localeCode);
        }
    }
    auto write = _database->transaction(
        [code](SqlExecutor &executor) { writeRow(executor, AppPreferencesEntriesCompanion{.localeCode = code}); });
    co_await std::move(write);
}

QCoro::Task<> SqliteAppPreferencesRepository::setThemeMode(AppThemePreference preference)
{
    const QString name = appThemePreferenceName(preference);
    auto write = _database->transaction(
        [name](SqlExecutor &executor) { writeRow(executor, AppPreferencesEntriesCompanion{.themeMode = name}); });
    co_await std::move(write);
}
