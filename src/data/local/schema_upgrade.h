#pragma once

#include <QString>

class SqliteConnection;

// The upgrade step of the local database: brings a file of an earlier schema
// version to the current one. It runs inside the one transaction that also
// writes the new user_version, with foreign keys still off (the PRAGMAs are
// issued after it), so a failure leaves the file as it was.
namespace schemaupgrade {

// "Downgrading the local database from schema 37 to 36 is not supported."
QString downgradeMessage(int storedVersion);

// Throws NewerDatabaseError (the downgrade message) for a version above the current one.
void refuseNewerVersion(int storedVersion);

// Upgrades from `fromVersion` (1 … 35) to the current version.
void upgrade(SqliteConnection &connection, int fromVersion);

} // namespace schemaupgrade
