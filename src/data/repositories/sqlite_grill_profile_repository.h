#pragma once

#include "data/repositories/grill_profile_repository.h"

#include <memory>

class PyrelloDatabase;

// Grill profiles in the table grill_profiles. Each write runs in one
// transaction, so the count check, the clearing of primary flags and the
// write see one state; the partial unique index one_primary_grill_profile
// backs the one-primary rule.
class SqliteGrillProfileRepository final : public GrillProfileRepository
{
public:
    explicit SqliteGrillProfileRepository(std::shared_ptr<PyrelloDatabase> database);

    QCoro::Task<std::vector<GrillProfile>> loadAll() override;
    QCoro::Task<> save(GrillProfile profile) override;
    QCoro::Task<> setPrimary(QString grillId, QDateTime updatedAt) override;
    QCoro::Task<> remove(QString grillId) override;

private:
    std::shared_ptr<PyrelloDatabase> _database;
};
