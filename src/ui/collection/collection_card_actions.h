#pragma once

#include "ui/core/widgets/recipe_card_actions.h"

#include <memory>

class FavoritesViewModel;
class Registry;

// The recipe cards' actions of every screen, over the app-wide favorites and
// folders: the flag from FavoritesViewModel, the toggle with its folder
// prompt, and the folder picker. favoritesChanged() follows every
// notification of the favorites view model.
class CollectionCardActions final : public RecipeCardActions
{
    Q_OBJECT
public:
    // `registry` holds both collection view models and outlives the cards.
    explicit CollectionCardActions(Registry &registry, QObject *parent = nullptr);
    ~CollectionCardActions() override;

    bool isFavorite(const QString &recipeId) const override;
    void toggleFavorite(QWidget *context, const QString &recipeId) override;
    void organize(QWidget *context, const QString &recipeId) override;

private:
    Registry &_registry;
    std::shared_ptr<FavoritesViewModel> _favorites;
};

// Registers CollectionCardActions as RecipeCardActions, built on first lookup
// (register the collection view models first).
void registerCollectionCardActions(Registry &registry);
