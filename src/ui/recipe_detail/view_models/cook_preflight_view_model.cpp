#include "ui/recipe_detail/view_models/cook_preflight_view_model.h"

#include "core/settle.h"
#include "data/repositories/cook_preflight_repository.h"

CookPreflightViewModel::CookPreflightViewModel(std::shared_ptr<CookPreflightRepository> repository,
                                               QString recipeId, QObject *parent)
    : QObject(parent)
    , _repository(std::move(repository))
    , _recipeId(std::move(recipeId))
{
}

CookPreflightViewModel::~CookPreflightViewModel() = default;

void CookPreflightViewModel::load()
{
    _subscription.cancel();
    _state = LoadState::Loading;
    _failure.reset();
    _actionFailure.reset();
    Q_EMIT changed();
    const auto failed = [this](std::exception_ptr error) {
        _checkedItems.clear();
        _state = LoadState::Failed;
        _failure = failureOf(error);
        Q_EMIT changed();
    };
    try {
        _subscription = _repository->watchChecked(
            this, _recipeId,
            [this](CookPreflightItems items) {
                _checkedItems = std::move(items);
                _state = LoadState::Ready;
                _failure.reset();
                Q_EMIT changed();
            },
            failed);
    } catch (...) {
        failed(std::current_exception());
    }
}

QCoro::Task<> CookPreflightViewModel::toggle(CookPreflightItem item)
{
    if (_pendingItem || _consuming) {
        co_return;
    }
    const std::shared_ptr<CookPreflightRepository> repository = _repository;
    _pendingItem = item;
    _actionFailure.reset();
    Q_EMIT changed();
    auto write = repository->setChecked(_recipeId, item, !isChecked(item));
    auto written = co_await settle(this, std::move(write));
    if (written.gone()) {
        co_return;
    }
    if (written.failed()) {
        _actionFailure = written.failure();
    }
    _pendingItem.reset();
    Q_EMIT changed();
}

QCoro::Task<bool> CookPreflightViewModel::consume()
{
    if (!allChecked() || _pendingItem || _consuming) {
        co_return false;
    }
    const std::shared_ptr<CookPreflightRepository> repository = _repository;
    _consuming = true;
    _actionFailure.reset();
    Q_EMIT changed();
    auto write = repository->clear(_recipeId);
    auto written = co_await settle(this, std::move(write));
    const bool cleared = !written.failed();
    if (written.gone()) {
        co_return cleared;
    }
    _consuming = false;
    if (!cleared) {
        _actionFailure = written.failure();
    }
    Q_EMIT changed();
    co_return cleared;
}

void CookPreflightViewModel::dispose()
{
    _subscription.cancel();
}
