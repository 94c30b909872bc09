/*
 * Loads the recipe summaries through the repository and emits changed() twice per load: once when
 * loading starts and once when its list or failure is in place.
 */
#include "ui/collection/view_models/collection_view_model.h"

#include "core/settle.h"
#include "data/repositories/recipe_repository.h"

CollectionViewModel::CollectionViewModel(std::shared_ptr<RecipeRepository> repository, QObject *parent)
    : QObject(parent)
    , _repository(std::move(repository))
{
}

CollectionViewModel::~CollectionViewModel() = default;

QCoro::Task<> CollectionViewModel::load()
{
    if (_loading) {
        co_return;
    }
    _loading = true;
    _failure.reset();
    Q_EMIT changed();

    const std::shared_ptr<RecipeRepository> repository = _repository;
    auto fetched = co_await settle(this, repository->fetchRecipeSummaries());
    // The view model may have been destroyed during the wait, so no member may be touched from
    // here on.
    if (fetched.gone()) {
        co_return;
    }
    if (fetched.failed()) {
        _failure = fetched.failure();
    } else {
        _summaries = fetched.take();
    }
    _loading = false;
    Q_EMIT changed();
}
