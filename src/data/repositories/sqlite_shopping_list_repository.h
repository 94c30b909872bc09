#pragma once

#include "data/repositories/shopping_list_repository.h"

#include <memory>

class Clock;
class PyrelloDatabase;
class ShoppingListRows;

// The shopping list in shopping_list_items. A row's item_id is the lower-case
// hexadecimal SHA-256 of its owner (the recipe identifier, or "manual" for a
// manual item), one U+0000 and its key, so it names the same (owner, key) pair
// the table's UNIQUE constraint guards. Each call reads the clock once.
//
// The store keeps the rows it last read, in the list's order, beside the
// database: its own writes change those rows in place, and the list is read
// and sorted again only after a write it did not make (see ShoppingListRows).
class SqliteShoppingListRepository final : public ShoppingListRepository
{
public:
    SqliteShoppingListRepository(std::shared_ptr<PyrelloDatabase> database, std::shared_ptr<Clock> clock);

    [[nodiscard]] Subscription watchEntries(QObject *context, std::function<void(ShoppingListEntries)> onEntries,
                                            std::function<void(std::exception_ptr)> onError) override;
    QCoro::Task<int> addRecipes(std::vector<RecipeDetail> recipes) override;
    QCoro::Task<bool> addManualItem(QString text) override;
    QCoro::Task<bool> renameManualItem(QString normalizedKey, QString text) override;
    QCoro::Task<> setChecked(QString normalizedKey, bool checked) override;
    QCoro::Task<> deleteEntry(QString normalizedKey) override;
    QCoro::Task<> clearChecked() override;
    QCoro::Task<> clearAll() override;

    // The item_id of a row of `owner` ("manual" for a manual item) and `key`.
    static QString itemId(const QString &owner, const QString &key);

private:
    std::shared_ptr<PyrelloDatabase> _database;
    std::shared_ptr<Clock> _clock;
    // Touched on the database's worker only.
    std::shared_ptr<ShoppingListRows> _rows;
};
