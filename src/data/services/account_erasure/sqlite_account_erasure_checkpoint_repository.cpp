/*
 * Keeps one mark per account scope as a row of the metadata table: the fixed key holding the fixed
 * value means confirmed, and a missing row means not confirmed. Each method checks the shape of
 * the scope first and then runs a single statement, so a malformed scope throws before the
 * database is used.
 */
#include "data/services/account_erasure/sqlite_account_erasure_checkpoint_repository.h"

#include "core/errors.h"
#include "core/keyed_hash.h"
#include "data/local/database_tables.h"
#include "data/local/pyrello_database.h"


namespace {

void requireScope(const QString &accountScope)
{
    if (!isSha256Hex(accountScope)) {
        throw ArgumentError(QStringLiteral("accountScope"),
                            QStringLiteral("accountScope must be 64 lower-case hexadecimal digits."));
    }
}

} // namespace

SqliteAccountErasureCheckpointRepository::SqliteAccountErasureCheckpointRepository(
    std::shared_ptr<PyrelloDatabase> database)
    : _database(std::move(database))
{
}

QCoro::Task<bool> SqliteAccountErasureCheckpointRepository::isPrimaryConfirmed(QString accountScope)
{
    requireScope(accountScope);
    // This copy of the shared pointer lives in the coroutine's frame, so the database outlasts the
    // wait even if the repository is destroyed meanwhile.
    const auto database = _database;
    auto reading = database->selectFirst<AppMetadataTable>("WHERE account_scope = ? AND key = ?",
                                                           {accountScope, account_erasure_checkpoint::kKey});
    const auto row = co_await std::move(reading);
    // A row under the right key but with another value counts as not confirmed, just as no row
    // does.
    co_return row && row->value == account_erasure_checkpoint::kValue;
}

QCoro::Task<> SqliteAccountErasureCheckpointRepository::markPrimaryConfirmed(QString accountScope)
{
    requireScope(accountScope);
    const auto database = _database;
    const AppMetadataCompanion row{.accountScope = accountScope,
                                   .key = account_erasure_checkpoint::kKey,
                                   .value = account_erasure_checkpoint::kValue};
    co_await database->upsert(row);
}

QCoro::Task<> SqliteAccountErasureCheckpointRepository::clearPrimaryConfirmed(QString accountScope)
{
    requireScope(accountScope);
    const auto database = _database;
    auto deleting = database->deleteWhere<AppMetadataTable>("WHERE account_scope = ? AND key = ?",
                                                            {accountScope, account_erasure_checkpoint::kKey});
    co_await std::move(deleting);
}
