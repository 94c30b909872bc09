#pragma once

#include "core/failure.h"
#include "core/load_state.h"
#include "core/subscription.h"
#include "domain/models/cook_preflight_item.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>

#include <memory>
#include <optional>

class CookPreflightRepository;

// The checklist before a cook, for one recipe. The checked items come only
// from the store's watch, never from the view model's own changes; one change
// runs at a time (a toggle, or the final clear).
class CookPreflightViewModel : public QObject
{
    Q_OBJECT
public:
    static constexpr int itemCount = int(allCookPreflightItems.size());

    CookPreflightViewModel(std::shared_ptr<CookPreflightRepository> repository, QString recipeId,
                           QObject *parent = nullptr);
    ~CookPreflightViewModel() override;

    const QString &recipeId() const { return _recipeId; }
    // Loading, Ready or Failed (the read failed; load() retries).
    LoadState state() const { return _state; }
    // Why the read failed; none unless state() is Failed.
    std::optional<Failure> failure() const { return _failure; }
    const CookPreflightItems &checkedItems() const { return _checkedItems; }
    std::optional<CookPreflightItem> pendingItem() const { return _pendingItem; }
    bool isConsuming() const { return _consuming; }
    // Why the last toggle or clear failed; none once the next one starts.
    std::optional<Failure> actionFailure() const { return _actionFailure; }
    int checkedCount() const { return int(_checkedItems.size()); }
    bool allChecked() const { return checkedCount() == itemCount; }
    bool isChecked(CookPreflightItem item) const { return _checkedItems.contains(item); }

    // (Re)subscribes to the recipe's checked items: Loading, then Ready with
    // each delivered set, or Failed with no items when the read fails.
    void load();

    // Checks or unchecks `item`; ignored while another change runs. A failed
    // write sets actionFailure.
    QCoro::Task<> toggle(CookPreflightItem item);

    // With all five checked and nothing else running, clears the checklist so
    // the next cook starts afresh: true when the clear succeeded. A failed
    // clear sets actionFailure and gives false.
    QCoro::Task<bool> consume();

    // Ends the subscription.
    void dispose();

Q_SIGNALS:
    void changed();

private:
    std::shared_ptr<CookPreflightRepository> _repository;
    QString _recipeId;
    LoadState _state = LoadState::Loading;
    std::optional<Failure> _failure;
    CookPreflightItems _checkedItems;
    std::optional<CookPreflightItem> _pendingItem;
    bool _consuming = false;
    std::optional<Failure> _actionFailure;
    Subscription _subscription;
};
