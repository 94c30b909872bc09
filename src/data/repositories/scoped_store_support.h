#pragma once

#include "core/clock.h"
#include "core/subscription.h"
#include "data/local/pyrello_database.h"

#include <QCoro/QCoroTask>

#include <QString>
#include <QStringList>

#include <memory>
#include <mutex>

// Helpers shared by the account-scoped stores (favorites, collections).
namespace scopedstore {

// `value` when it is not empty after trimming white space and at most
// `maxLength` UTF-16 units long; otherwise ArgumentError(name, "must contain
// 1-<maxLength> characters").
QString checkedIdentifier(const QString &value, const QString &name, int maxLength);

// Distinct values in first-seen order, as one JSON array text, for
// "IN (SELECT value FROM json_each(?))".
QString jsonArray(const QStringList &values);

// Runs `sql`, whose two parameters are the scope and the JSON array of the
// operation ids ("… WHERE account_scope = ? AND operation_id IN (SELECT value
// FROM json_each(?))"), in one transaction; nothing for an empty list.
QCoro::Task<> writeListedOperations(std::shared_ptr<PyrelloDatabase> database, QString scope,
                                    QStringList operationIds, SqlText sql, TableId queue, WriteKind kind);

// The watch as a Subscription that ends it.
Subscription subscriptionOf(WatchSubscription watch);

// A UUID source that may be drawn from on the UI thread and on the database
// worker (inside a transaction) alike. Copies share the source.
class SharedIdSource
{
public:
    explicit SharedIdSource(std::shared_ptr<UuidSource> source)
        : _source(std::move(source))
        , _mutex(std::make_shared<std::mutex>())
    {
    }

    QString next() const
    {
        std::lock_guard lock(*_mutex);
        return _source->next();
    }

private:
    std::shared_ptr<UuidSource> _source;
    std::shared_ptr<std::mutex> _mutex;
};

} // namespace scopedstore
