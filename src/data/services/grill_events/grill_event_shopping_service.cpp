#include "data/services/grill_events/grill_event_shopping_service.h"

#include "data/repositories/recipe_repository.h"
#include "data/repositories/shopping_list_repository.h"

#include <vector>

GrillEventShoppingService::GrillEventShoppingService(std::shared_ptr<RecipeRepository> recipes,
                                                     std::shared_ptr<ShoppingListRepository> shoppingList)
    : _recipes(std::move(recipes))
    , _shoppingList(std::move(shoppingList))
{
}

QCoro::Task<GrillEventShoppingResult> GrillEventShoppingService::addEvent(GrillEvent event)
{
    // The reads go to the in-memory catalog, so one after another costs
    // nothing over starting them together; all end before any write.
    std::vector<RecipeDetail> details;
    bool complete = true;
    for (const QString &recipeId : event.recipeIds()) {
        std::optional<RecipeDetail> detail = co_await _recipes->fetchRecipeById(recipeId);
        if (detail) {
            details.push_back(std::move(*detail));
        } else {
            complete = false;
        }
    }
    if (!complete) {
        throw GrillEventShoppingIncompleteException();
    }
    co_return GrillEventShoppingResult{co_await _shoppingList->addRecipes(std::move(details))};
}
