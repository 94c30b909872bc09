/*
 * Sorts SQLite's result codes into the app's failure kinds.
 */
#include "data/local/database_errors.h"

#include <sqlite3.h>

FailureKind DatabaseError::failureKind() const
{
    // The low byte of an extended code is its primary code: SQLITE_BUSY_SNAPSHOT, 517, gives 5,
    // which is SQLITE_BUSY.
    switch (primaryCode()) {
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
        return FailureKind::DamagedData;
    case SQLITE_CANTOPEN:
    case SQLITE_PERM:
    case SQLITE_READONLY:
    case SQLITE_AUTH:
        return FailureKind::InaccessibleData;
    case SQLITE_BUSY:
        return FailureKind::LockedData;
    // SQLITE_LOCKED, a conflict inside one connection or shared cache, also ends here and not
    // under LockedData.
    default:
        return FailureKind::Storage;
    }
}
