#pragma once

class Registry;

// The library feature: the screen of "/discover" over the registered
// RecipeRepository and RecipeCardActions.
void registerLibrary(Registry &registry);
