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
{
    // A first start has nothing to read, and making the file and its tables
    // would only compete with the toolkit's start for the processor: the
    // database holds its work until the read is taken.
    if (_startsFresh) {
        _database->holdWork();
    } else {
        _read = _store->load();
    }
}

PreferencesReadAhead::~PreferencesReadAhead() = default;

QCoro::Task<AppPreferences> PreferencesReadAhead::takeResult()
{
    if (_taken) {
        throw StateError(QStringLiteral("The preferences read ahead were taken already."));
    }
    _taken = true;
    if (_read) {
        return std::exchange(_read, std::nullopt).value();
    }
    _database->resumeWork();
    return _store->load();
}
