#include "ui/collection/view_models/collection_view_model.h"

#include "data/repositories/recipe_repository.h"

#include <QPointer>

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
    _error = nullptr;
    Q_EMIT changed();

    QPointer<CollectionViewModel> self(this);
    const std::shared_ptr<RecipeRepository> repository = _repository;
    std::optional<QList<RecipeSummary>> summaries;
    std::exception_ptr failure;
    try {
        summaries = co_await repository->fetchRecipeSummaries();
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self) {
        co_return;
    }
    if (summaries) {
        _summaries = std::move(*summaries);
    } else {
        _error = failure;
    }
    _loading = false;
    Q_EMIT changed();
}
