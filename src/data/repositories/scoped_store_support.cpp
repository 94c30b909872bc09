/*
 * Checks identifiers, packs string lists into one JSON parameter and runs list-driven deletes or
 * updates, so that a fixed SQL text with two parameters serves a list of whatever length.
 */
#include "data/repositories/scoped_store_support.h"

#include "core/errors.h"
#include "domain/models/text_trim.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>

namespace scopedstore {

QString checkedIdentifier(const QString &value, const QString &name, int maxLength)
{
    // Trimming serves the emptiness test alone: the length check and the returned value use the
    // text as given, outer spaces included.
    if (trimEcmaScriptWhitespace(value).isEmpty() || value.size() > maxLength) {
        throw ArgumentError(name, QStringLiteral("must contain 1-%1 characters").arg(maxLength));
    }
    return value;
}

QString jsonArray(const QStringList &values)
{
    QJsonArray array;
    QSet<QString> seen;
    // The set answers membership while the array keeps the order, so b, a, b becomes ["b","a"].
    for (const QString &value : values) {
        if (!seen.contains(value)) {
            seen.insert(value);
            array.append(value);
        }
    }
    return QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Compact));
}

Subscription subscriptionOf(WatchSubscription watch)
{
    // The cancelling callback owns the watch through this pointer.
    auto shared = std::make_shared<WatchSubscription>(std::move(watch));
    return Subscription([shared] { shared->cancel(); });
}

QCoro::Task<> writeListedOperations(std::shared_ptr<PyrelloDatabase> database, QString scope,
                                    QStringList operationIds, SqlText sql, TableId queue, WriteKind kind)
{
    if (operationIds.isEmpty()) {
        co_return;
    }
    auto work = [scope, ids = jsonArray(operationIds), sql, queue, kind](SqlExecutor &tx) {
        tx.execute(sql, {scope, ids}, queue, kind);
    };
    co_await database->transaction(std::move(work));
}

} // namespace scopedstore
