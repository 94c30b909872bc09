/*
 * Stores the checked items of each recipe as rows and reports them as a live set. Checking writes
 * a row, unchecking deletes it, and the watch builds the whole set anew from the rows it finds. A
 * blank recipe id is handled in three ways: the watch delivers an empty set, setting a check
 * fails, and clearing does nothing.
 */
#include "data/repositories/sqlite_cook_preflight_repository.h"

#include "core/clock.h"
#include "core/errors.h"
#include "data/local/cook_preflight_table.h"
#include "data/local/pyrello_database.h"
#include "domain/models/text_trim.h"

#include <QPointer>
#include <QTimer>

// Each database call becomes a task in its own statement before it is
// awaited: g++ 12 mishandles temporaries inside a co_await expression.

SqliteCookPreflightRepository::SqliteCookPreflightRepository(std::shared_ptr<PyrelloDatabase> database,
                                                             std::shared_ptr<Clock> clock)
    : _database(std::move(database))
    , _clock(std::move(clock))
{
}

Subscription SqliteCookPreflightRepository::watchChecked(QObject *context, QString recipeId,
                                                         std::function<void(CookPreflightItems)> onChecked,
                                                         std::function<void(std::exception_ptr)> onError)
{
    const QString id = trimEcmaScriptWhitespace(recipeId);
    if (id.isEmpty()) {
        // One empty set, on the next turn like a database read.
        auto live = std::make_shared<bool>(true);
        // The timer is tied to the context, so the callback does not run once the context is gone.
        // The shared flag covers the other case, a cancel before the next turn.
        QTimer::singleShot(0, context, [live, onChecked = std::move(onChecked)] {
            if (*live) {
                onChecked({});
            }
        });
        // Cancelling only lowers the flag; the timer may still fire and then finds nothing to do.
        return Subscription([live] { *live = false; });
    }
    auto watch = _database->watch(TableId::CookPreflightChecks, [id](SqlExecutor &executor) {
        CookPreflightItems items;
        // The condition on is_checked makes a stored row with 0 read as unchecked, the same as no
        // row.
        for (const CookPreflightCheckRow &row :
             executor.selectRows<CookPreflightChecksTable>("WHERE recipe_id = ? AND is_checked = 1", {id})) {
            if (const auto item = cookPreflightItemFromStorageKey(row.itemKey)) {
                items.insert(*item);
            }
        }
        return items;
    });
    // The cancel callback shares ownership of the listener and ends it when called.
    auto subscription =
        std::make_shared<WatchSubscription>(watch.listen(context, std::move(onChecked), std::move(onError)));
    return Subscription([subscription] { subscription->cancel(); });
}

QCoro::Task<> SqliteCookPreflightRepository::setChecked(QString recipeId, CookPreflightItem item, bool checked)
{
    const QString id = trimEcmaScriptWhitespace(recipeId);
    if (id.isEmpty()) {
        throw ArgumentError(QStringLiteral("recipeId"), QStringLiteral("Must not be empty."));
    }
    // Unchecking an item that has no row matches nothing and succeeds.
    if (!checked) {
        auto write = _database->deleteWhere<CookPreflightChecksTable>("WHERE recipe_id = ? AND item_key = ?",
                                                                      {id, storageKey(item)});
        co_await std::move(write);
        co_return;
    }
    // An upsert is used because the item may be checked already; checking it again is no error.
    auto write = _database->upsert(CookPreflightChecksCompanion{
        .recipeId = id, .itemKey = storageKey(item), .isChecked = true, .updatedAtUtc = _clock->nowUtc()});
    co_await std::move(write);
}

QCoro::Task<> SqliteCookPreflightRepository::clear(QString recipeId)
{
    const QString id = trimEcmaScriptWhitespace(recipeId);
    if (id.isEmpty()) {
        // Unlike setChecked, a blank id is accepted quietly here, as there is nothing to clear.
        co_return;
    }
    auto write = _database->deleteWhere<CookPreflightChecksTable>("WHERE recipe_id = ?", {id});
    co_await std::move(write);
}
