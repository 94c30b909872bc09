/*
 * Declares the database-backed store of the account erasure checkpoint: a scope is marked, asked
 * about and cleared through one shared database handle, and no copy of the mark is held in memory.
 */
#pragma once

#include "data/services/account_erasure/account_erasure_checkpoint_repository.h"

#include <memory>

class PyrelloDatabase;

// The checkpoint as one app_metadata row of the erased scope.
class SqliteAccountErasureCheckpointRepository final : public AccountErasureCheckpointRepository
{
public:
    explicit SqliteAccountErasureCheckpointRepository(std::shared_ptr<PyrelloDatabase> database);

    QCoro::Task<bool> isPrimaryConfirmed(QString accountScope) override;
    QCoro::Task<> markPrimaryConfirmed(QString accountScope) override;
    QCoro::Task<> clearPrimaryConfirmed(QString accountScope) override;

private:
    std::shared_ptr<PyrelloDatabase> _database;
};
