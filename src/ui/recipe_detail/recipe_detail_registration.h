#pragma once

class Registry;

// The recipe detail feature: the page of "/recipes/:recipeId" over the
// registered RecipeRepository and RecipeCardActions, with the cook session
// store, the serving plan sheet (TimingPlanSheetPresenter) and the shopping
// list its buttons hand over to. It registers the checklist sheet before a
// cook as CookPreflightPresenter, over the CookPreflightRepository.
void registerRecipeDetail(Registry &registry);
