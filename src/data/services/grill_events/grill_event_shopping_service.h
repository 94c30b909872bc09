#pragma once

#include "core/errors.h"
#include "domain/models/grill_event.h"

#include <QCoro/QCoroTask>

#include <memory>

class RecipeRepository;
class ShoppingListRepository;

struct GrillEventShoppingResult
{
    int addedLines = 0;
};

// One recipe of the event is no longer in the catalog; nothing was added.
class GrillEventShoppingIncompleteException : public PyrelloError
{
public:
    GrillEventShoppingIncompleteException()
        : PyrelloError(QStringLiteral("GrillEventShoppingIncompleteException: an event recipe is unavailable"))
    {
    }
};

// Puts the ingredient lines of every recipe of an event on the shopping list
// in one step, or nothing when one recipe is unavailable.
class GrillEventShoppingService
{
public:
    GrillEventShoppingService(std::shared_ptr<RecipeRepository> recipes,
                              std::shared_ptr<ShoppingListRepository> shoppingList);

    // Reads every recipe of the event, then adds them all in the event's
    // order; completes with the number of new lines (0 when all were there).
    // Throws GrillEventShoppingIncompleteException, before any write, when a
    // recipe is missing; a failed read or write reaches the caller.
    QCoro::Task<GrillEventShoppingResult> addEvent(GrillEvent event);

private:
    std::shared_ptr<RecipeRepository> _recipes;
    std::shared_ptr<ShoppingListRepository> _shoppingList;
};
