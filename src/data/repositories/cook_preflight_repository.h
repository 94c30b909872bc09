#pragma once

#include "core/subscription.h"
#include "domain/models/cook_preflight_item.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <exception>
#include <functional>

class QObject;

// The checked items of each recipe's checklist before a cook. A half-done
// checklist is kept until the user completes it (clear) or unchecks the items.
// Every operation trims the recipe identifier first.
class CookPreflightRepository
{
public:
    virtual ~CookPreflightRepository() = default;

    // The recipe's checked items: delivered at once and again after every
    // committed change of the checklists; a blank identifier gets one empty
    // set. A failed read goes to `onError`. Callbacks run only while `context` lives.
    [[nodiscard]] virtual Subscription watchChecked(QObject *context, QString recipeId,
                                                    std::function<void(CookPreflightItems)> onChecked,
                                                    std::function<void(std::exception_ptr)> onError) = 0;

    // Checks or unchecks one item; a blank identifier fails with
    // ArgumentError "recipeId" "Must not be empty.".
    virtual QCoro::Task<> setChecked(QString recipeId, CookPreflightItem item, bool checked) = 0;

    // Unchecks every item of the recipe; a blank identifier does nothing.
    virtual QCoro::Task<> clear(QString recipeId) = 0;
};
