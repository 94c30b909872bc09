#pragma once

#include <memory>

class FavoritesViewModel;
class RecipeCollectionsViewModel;

// The app-wide favorites and folders that every collection view, dialog and
// sheet works over.
struct RecipeCollectionModels
{
    std::shared_ptr<FavoritesViewModel> favorites;
    std::shared_ptr<RecipeCollectionsViewModel> collections;
};
