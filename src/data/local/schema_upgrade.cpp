#include "data/local/schema_upgrade.h"

#include "core/errors.h"
#include "data/local/local_schema.h"
#include "data/local/sqlite_connection.h"

namespace schemaupgrade {

QString downgradeMessage(int storedVersion)
{
    return QStringLiteral("Downgrading the local database from schema %1 to %2 is not supported.")
        .arg(storedVersion)
        .arg(localschema::version);
}

void refuseNewerVersion(int storedVersion)
{
    if (storedVersion > localschema::version) {
        throw StateError(downgradeMessage(storedVersion));
    }
}

void upgrade(SqliteConnection &connection, int fromVersion)
{
    refuseNewerVersion(fromVersion);
    // The steps from each earlier version are not written yet.
    (void)connection;
    throw StateError(QStringLiteral("Upgrading the local database from schema %1 is not supported yet.")
                         .arg(fromVersion));
}

} // namespace schemaupgrade
