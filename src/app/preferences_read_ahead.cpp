#include "app/preferences_read_ahead.h"

#include "core/errors.h"
#include "data/local/pyrello_database.h"
#include "data/repositories/sqlite_app_preferences_repository.h"

#include <QFileInfo>

#include <utility>

PreferencesReadAhead::PreferencesReadAhead()
    : PreferencesReadAhead(std::make_shared<PyrelloDatabase>())
{
}

PreferencesReadAhead::PreferencesReadAhead(std::shared_ptr<PyrelloDatabase> database)
    : _database(std::move(database))
    , _startsFresh(!QFileInfo::exists(_database->filePath()))
    , _store(std::make_shared<SqliteAppPreferencesRepository>(_database))
    , _read(_store->load())
{
}

PreferencesReadAhead::~PreferencesReadAhead() = default;

QCoro::Task<AppPreferences> PreferencesReadAhead::takeResult()
{
    if (!_read) {
        throw StateError(QStringLiteral("The preferences read ahead were taken already."));
    }
    return std::exchange(_read, std::nullopt).value();
}
