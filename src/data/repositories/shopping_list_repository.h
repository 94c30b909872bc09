#pragma once

#include "core/subscription.h"
#include "domain/models/recipe_detail.h"
#include "domain/models/shopping_list_entry.h"

#include <QCoro/QCoroTask>

#include <exception>
#include <functional>
#include <vector>

class QObject;

// The shopping list kept on this device: one row per recipe and line key, or
// per manual item. Lines are grouped only when their keys are identical
// (normalizeShoppingListKey); a row keeps its check mark across repeated adds.
class ShoppingListRepository
{
public:
    virtual ~ShoppingListRepository() = default;

    // The grouped entries: delivered at once and again after every committed
    // change of the list. Unchecked entries first, each at the place of its
    // oldest unchecked row; fully checked entries after them, oldest first.
    // A failed read (a stored title that cannot be read) goes to `onError`
    // and deletes nothing. Callbacks run only while `context` lives.
    [[nodiscard]] virtual Subscription watchEntries(QObject *context,
                                                    std::function<void(ShoppingListEntries)> onEntries,
                                                    std::function<void(std::exception_ptr)> onError) = 0;

    // Adds the recipes' ingredient lines in one transaction: empty keys
    // dropped, the first line of a key wins within a recipe, lines a recipe
    // already has on the list left as they are (check mark, text and times).
    // Completes with the number of new rows; on failure (a line over 500
    // characters) nothing was added.
    virtual QCoro::Task<int> addRecipes(std::vector<RecipeDetail> recipes) = 0;
    QCoro::Task<int> addRecipe(RecipeDetail recipe) { return addRecipes({std::move(recipe)}); }

    // False when the text has no key, is over 500 characters, or a manual
    // item of its key already exists.
    virtual QCoro::Task<bool> addManualItem(QString text) = 0;

    // Rewrites the manual row of `normalizedKey` with `text`, keeping its
    // check mark and its added time. False when there is no such row, the new
    // text is unusable, or another manual item has the new key. Recipe rows
    // of the old key stay where they are.
    virtual QCoro::Task<bool> renameManualItem(QString normalizedKey, QString text) = 0;

    // Check or uncheck, or delete, every row of the key (all recipes and the
    // manual item); a key that normalises to nothing does nothing.
    virtual QCoro::Task<> setChecked(QString normalizedKey, bool checked) = 0;
    virtual QCoro::Task<> deleteEntry(QString normalizedKey) = 0;

    // Deletes every checked row; every row.
    virtual QCoro::Task<> clearChecked() = 0;
    virtual QCoro::Task<> clearAll() = 0;
};
