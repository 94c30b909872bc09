/*
 * Wires the recipe detail screen into the app's registry. It registers a factory for the preflight
 * checklist, then the screen itself under its route with the services it depends on. That
 * checklist presenter is among those services, and they end up in the RecipeDetailServices bundle
 * that the screen's actions draw on.
 */
#include "ui/recipe_detail/recipe_detail_registration.h"

#include "core/registry.h"
#include "data/repositories/cook_preflight_repository.h"
#include "data/repositories/cook_session_repository.h"
#include "data/repositories/recipe_repository.h"
#include "data/repositories/shopping_list_repository.h"
#include "routing/route_paths.h"
#include "routing/screen_registration.h"
#include "ui/core/ui/recipe_card_actions.h"
#include "ui/recipe_detail/recipe_detail_screen.h"
#include "ui/recipe_detail/widgets/cook_preflight_sheet.h"
#include "ui/recipe_detail/widgets/recipe_detail_sheets.h"

void registerRecipeDetail(Registry &registry)
{
    // The checklist before a cook, over the cook stores.
    registry.lazy<CookPreflightPresenter>(BuildWhen::FirstLookup, [](Registry &r) {
        return std::make_shared<CookPreflightSheetPresenter>(r.get<CookPreflightRepository>());
    });
    // The cook, the serving plan sheet (the planner's) and the shopping list
    // the actions hand over to.
    registerScreen<RecipeRepository, RecipeCardActions, CookSessionRepository, CookPreflightPresenter,
                   TimingPlanSheetPresenter, ShoppingListRepository>(
        registry, routes::recipeDetail,
        [](const RouteMatch &match, QWidget *parent, std::shared_ptr<RecipeRepository> recipes,
           std::shared_ptr<RecipeCardActions> actions, std::shared_ptr<CookSessionRepository> sessions,
           std::shared_ptr<CookPreflightPresenter> preflight, std::shared_ptr<TimingPlanSheetPresenter> planSheet,
           std::shared_ptr<ShoppingListRepository> shoppingList) -> QWidget * {
            // Both aggregates are filled by position, so the order here has to follow the field
            // order of the structs: cook sessions, preflight, plan sheet, shopping list.
            RecipeDetailDependencies dependencies{
                std::move(recipes),
                std::move(actions),
                RecipeDetailServices{std::move(sessions), std::move(preflight), std::move(planSheet),
                                     std::move(shoppingList)},
            };
            // The recipe id comes from the matched route, so the name "recipeId" must agree with
            // the parameter in the route's pattern. The parent is passed on to the new screen.
            return new RecipeDetailScreen(match.parameter(QStringLiteral("recipeId")), std::move(dependencies), parent);
        });
}
