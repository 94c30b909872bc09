#pragma once

#include "data/repositories/cook_log_repository.h"

#include <memory>

class PyrelloDatabase;

// The cook log in the table cook_log_entries. Stored rows are never repaired:
// one that breaks the snapshot's rules fails every read that meets it.
class SqliteCookLogRepository final : public CookLogRepository
{
public:
    explicit SqliteCookLogRepository(std::shared_ptr<PyrelloDatabase> database);

    Subscription watchRecent(QObject *context, std::function<void(std::vector<CookLogEntry>)> onEntries,
                             std::function<void(std::exception_ptr)> onError) override;
    QCoro::Task<std::optional<CookLogEntry>> loadById(QString logId) override;
    QCoro::Task<std::optional<CookLogEntry>> updateReflection(QString logId, QString notes,
                                                              std::optional<int> rating) override;
    QCoro::Task<> remove(QString logId) override;

private:
    std::shared_ptr<PyrelloDatabase> _database;
};
