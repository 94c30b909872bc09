#pragma once

#include "core/subscription.h"
#include "domain/models/cook_preflight_item.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>

#include <memory>
#include <optional>

class CookPreflightRepository;

enum class CookPreflightLoadState { loading, ready, error };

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
    CookPreflightLoadState state() const { return _state; }
    const CookPreflightItems &checkedItems() const { return _checkedItems; }
    std::optional<CookPreflightItem> pendingItem() const { return _pendingItem; }
    bool isConsuming() const { return _consuming; }
    bool actionFailed() const { return _actionFailed; }
    int checkedCount() const { return int(_checkedItems.size()); }
    bool allChecked() const { return checkedCount() == itemCount; }
    bool isChecked(CookPreflightItem item) const { return _checkedItems.contains(item); }

    // (Re)subscribes to the recipe's checked items: loading, then ready with
    // each delivered set, or error with no items when the read fails.
    void load();

    // Checks or unchecks `item`; ignored while another change runs. A failed
    // write sets actionFailed.
    QCoro::Task<> toggle(CookPreflightItem item);

    // With all five checked and nothing else running, clears the checklist so
    // the next cook starts afresh: true when the clear succeeded. A failed
    // clear sets actionFailed and gives false.
    QCoro::Task<bool> consume();

    // Ends the subscription.
    void dispose();

Q_SIGNALS:
    void changed();

private:
    std::shared_ptr<CookPreflightRepository> _repository;
    QString _recipeId;
    CookPreflightLoadState _state = CookPreflightLoadState::loading;
    CookPreflightItems _checkedItems;
    std::optional<CookPreflightItem> _pendingItem;
    bool _consuming = false;
    bool _actionFailed = false;
    Subscription _subscription;
};
