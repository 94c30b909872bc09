#pragma once

class Registry;

// The collection feature: the app-wide FavoritesViewModel and
// RecipeCollectionsViewModel (over the favorite stores, AuthGateway and the
// favorite sync services, registered first), the recipe cards' actions of
// every screen as RecipeCardActions (CollectionCardActions, built on first
// lookup), and the screen of "/collection".
void registerCollection(Registry &registry);
