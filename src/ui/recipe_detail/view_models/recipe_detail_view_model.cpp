/*
 * Fetches one recipe and turns the outcome into a state that the screen can show. load() checks
 * the identifier's form, announces Loading, awaits the repository and then announces the final
 * state. Each announcement goes through notify(), which dispose() silences without stopping a
 * running load.
 */
#include "ui/recipe_detail/view_models/recipe_detail_view_model.h"

#include "core/settle.h"
#include "data/repositories/recipe_repository.h"

#include <QRegularExpression>

RecipeDetailViewModel::RecipeDetailViewModel(std::shared_ptr<RecipeRepository> repository, QString recipeId,
                                             QObject *parent)
    : QObject(parent)
    , _repository(std::move(repository))
    , _recipeId(std::move(recipeId))
{
}

RecipeDetailViewModel::~RecipeDetailViewModel() = default;

bool RecipeDetailViewModel::isCanonicalRecipeId(const QString &recipeId)
{
    // Built once and anchored, so the whole string must match. The fixed 5 is the UUID version
    // digit and [89ab] its variant; a capital letter fails.
    static const QRegularExpression pattern(QRegularExpression::anchoredPattern(
        QStringLiteral("[0-9a-f]{8}-[0-9a-f]{4}-5[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}")));
    return pattern.match(recipeId).hasMatch();
}

QCoro::Task<> RecipeDetailViewModel::load()
{
    if (_loading) {
        co_return;
    }
    if (!isCanonicalRecipeId(_recipeId)) {
        _recipe.reset();
        _state = LoadState::NotFound;
        notify();
        co_return;
    }
    _loading = true;
    _recipe.reset();
    _failure.reset();
    _state = LoadState::Loading;
    notify();

    // The repository outlives this call even when the view model does not.
    const std::shared_ptr<RecipeRepository> repository = _repository;
    auto read = co_await settle(this, repository->fetchRecipeById(_recipeId));
    // The view model no longer exists here, so not even _loading may be reset.
    if (read.gone()) {
        co_return;
    }
    if (read.failed()) {
        _failure = read.failure();
        _state = LoadState::Failed;
    } else if (std::optional<RecipeDetail> recipe = read.take()) {
        _recipe = std::move(recipe);
        _state = LoadState::Ready;
    } else {
        // The read succeeded but gave an empty optional, which is a missing recipe and not a
        // failure.
        _state = LoadState::NotFound;
    }
    _loading = false;
    notify();
}

void RecipeDetailViewModel::dispose()
{
    _disposed = true;
}

void RecipeDetailViewModel::notify()
{
    if (!_disposed) {
        Q_EMIT changed();
    }
}
