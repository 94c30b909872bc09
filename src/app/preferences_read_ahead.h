#pragma once

#include "domain/models/app_preferences.h"

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

class PyrelloDatabase;
class SqliteAppPreferencesRepository;

// The database and the app preferences stored in it, read ahead: the file
// opens and the read runs on the database's own thread from the moment this
// is made, so a start can overlap it with the toolkit's own start-up. On a
// first start (no file yet) there is nothing to read: the database holds its
// work (see PyrelloDatabase::holdWork) until the read is taken. The
// composition root takes the objects and the result over.
class PreferencesReadAhead
{
public:
    // The database on its default file.
    PreferencesReadAhead();
    explicit PreferencesReadAhead(std::shared_ptr<PyrelloDatabase> database);
    ~PreferencesReadAhead();

    // Whether the database file was absent when the read began: a first
    // start, with nothing stored yet (the read makes the file).
    bool startsFresh() const { return _startsFresh; }

    const std::shared_ptr<PyrelloDatabase> &database() const { return _database; }
    const std::shared_ptr<SqliteAppPreferencesRepository> &store() const { return _store; }

    // The read: the stored preferences, or its failure. Taken once; on a
    // first start the database's held work resumes and the read begins here.
    QCoro::Task<AppPreferences> takeResult();

private:
    std::shared_ptr<PyrelloDatabase> _database;
    bool _startsFresh = false;
    std::shared_ptr<SqliteAppPreferencesRepository> _store;
    std::optional<QCoro::Task<AppPreferences>> _read;
    bool _taken = false;
};
