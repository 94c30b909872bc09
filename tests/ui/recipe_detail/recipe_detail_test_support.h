#pragma once

#include "data/repositories/recipe_repository.h"
#include "data/stores/local_recipe_repository.h"
#include "support/gate.h"

#include <QCoro/QCoroSignal>
#include <QObject>

#include <functional>
#include <memory>
#include <stdexcept>

// The shipped catalog, read through the real repository, with reads counted,
// an optional failure and an optional edit of every recipe it answers.
class CatalogRecipes final : public RecipeRepository
{
public:
    std::function<void(RecipeDetail &)> edit;
    int reads = 0;
    int failuresLeft = 0;
    Gate gate;

    QCoro::Task<QList<RecipeSummary>> fetchRecipeSummaries() override { return catalog()->fetchRecipeSummaries(); }
    QCoro::Task<RecipeCatalog> fetchCatalog() override { return catalog()->fetchCatalog(); }

    QCoro::Task<std::optional<RecipeDetail>> fetchRecipeById(QString recipeId) override
    {
        ++reads;
        co_await gate.passed();
        if (failuresLeft > 0) {
            --failuresLeft;
            throw std::runtime_error("the catalog could not be read");
        }
        std::optional<RecipeDetail> recipe = co_await catalog()->fetchRecipeById(recipeId);
        if (recipe && edit) {
            edit(*recipe);
        }
        co_return recipe;
    }

    static std::shared_ptr<LocalRecipeRepository> catalog()
    {
        static const std::shared_ptr<LocalRecipeRepository> shipped = LocalRecipeRepository::bundled();
        return shipped;
    }
};

// The first recipe of the shipped catalog, "Kétzónás faszéntűz kéménygyújtóval",
// with five metadata lines, equipment, coach tips and recommendations.
inline const QString firstRecipeId = QStringLiteral("cec43eda-095b-5254-815b-ac50af160c18");
