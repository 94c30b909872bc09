#include "ui/recipe_detail/view_models/cook_preflight_view_model.h"

#include "data/repositories/cook_preflight_repository.h"

#include <QPointer>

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
    _state = CookPreflightLoadState::loading;
    _actionFailed = false;
    Q_EMIT changed();
    const auto failed = [this](std::exception_ptr) {
        _checkedItems.clear();
        _state = CookPreflightLoadState::error;
        Q_EMIT changed();
    };
    try {
        _subscription = _repository->watchChecked(
            this, _recipeId,
            [this](CookPreflightItems items) {
                _checkedItems = std::move(items);
                _state = CookPreflightLoadState::ready;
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
    QPointer<CookPreflightViewModel> self(this);
    const std::shared_ptr<CookPreflightRepository> repository = _repository;
    _pendingItem = item;
    _actionFailed = false;
    Q_EMIT changed();
    bool failed = false;
    try {
        auto write = repository->setChecked(_recipeId, item, !isChecked(item));
        co_await std::move(write);
    } catch (...) {
        failed = true;
    }
    if (!self) {
        co_return;
    }
    _actionFailed = failed;
    _pendingItem.reset();
    Q_EMIT changed();
}

QCoro::Task<bool> CookPreflightViewModel::consume()
{
    if (!allChecked() || _pendingItem || _consuming) {
        co_return false;
    }
    QPointer<CookPreflightViewModel> self(this);
    const std::shared_ptr<CookPreflightRepository> repository = _repository;
    _consuming = true;
    _actionFailed = false;
    Q_EMIT changed();
    bool cleared = true;
    try {
        auto write = repository->clear(_recipeId);
        co_await std::move(write);
    } catch (...) {
        cleared = false;
    }
    if (!self) {
        co_return cleared;
    }
    _consuming = false;
    _actionFailed = !cleared;
    Q_EMIT changed();
    co_return cleared;
}

void CookPreflightViewModel::dispose()
{
    _subscription.cancel();
}
