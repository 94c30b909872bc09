#pragma once

#include "ui/collection/view_models/recipe_collection_models.h"
#include "ui/core/ui/recipe_card_actions.h"

// The recipe cards' actions of every screen, over the app-wide favorites and
// folders: the flag from FavoritesViewModel, the toggle with its folder
// prompt, and the folder picker. favoritesChanged() follows every
// notification of the favorites view model.
class CollectionCardActions final : public RecipeCardActions
{
    Q_OBJECT
public:
    explicit CollectionCardActions(RecipeCollectionModels models, QObject *parent = nullptr);
    ~CollectionCardActions() override;

    bool isFavorite(const QString &recipeId) const override;
    std::shared_ptr<LocalDataStatus> localData() const override;
    void toggleFavorite(QWidget *context, const QString &recipeId) override;
    void organize(QWidget *context, const QString &recipeId) override;

private:
    RecipeCollectionModels _models;
};
