#pragma once

class Registry;

// The recipe detail feature: the page of "/recipes/:recipeId" over the
// registered RecipeRepository and RecipeCardActions, with the cook, timing
// plan and shopping list features its buttons hand over to when they are
// registered. With a CookPreflightRepository registered before it, it
// registers the checklist sheet as CookPreflightPresenter.
void registerRecipeDetail(Registry &registry);
