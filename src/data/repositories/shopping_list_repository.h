#pragma once

#include "domain/models/recipe_detail.h"

#include <QCoro/QCoroTask>

// The shopping list kept on this device. The operations of the shopping list
// screen and of grill events join this interface with them.
class ShoppingListRepository
{
public:
    virtual ~ShoppingListRepository() = default;

    // Adds the recipe's ingredient lines in one transaction: each line trimmed,
    // its runs of white space made one blank, lower-cased as its key; empty
    // keys dropped, the first line of a key wins, lines already on the list
    // from this recipe left as they are. Completes with the number of new
    // rows; on failure nothing was added.
    virtual QCoro::Task<int> addRecipe(RecipeDetail recipe) = 0;
};
