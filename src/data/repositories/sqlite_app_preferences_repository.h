#pragma once

#include "data/repositories/app_preferences_repository.h"

#include <memory>

class PyrelloDatabase;

// The preferences in the one row (singleton_id 1) of app_preferences. The row
// is made by the first write from the table's defaults and never deleted; each
// write is one transaction that creates the row when needed and changes one
// column. Nothing is cached.
class SqliteAppPreferencesRepository final : public AppPreferencesRepository
{
public:
    explicit SqliteAppPreferencesRepository(std::shared_ptr<PyrelloDatabase> database);

    QCoro::Task<AppPreferences> load() override;
    QCoro::Task<> setLocaleCode(std::optional<QString> localeCode) override;
    QCoro::Task<> setThemeMode(AppThemePreference preference) override;

private:
    std::shared_ptr<PyrelloDatabase> _database;
};
