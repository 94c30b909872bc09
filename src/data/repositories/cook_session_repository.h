#pragma once

#include "domain/models/active_cook_session.h"
#include "domain/models/recipe_detail.h"

#include <QCoro/QCoroTask>

#include <optional>

// The store of the one active cook. The registry publishes it under this type
// (the notification-aware store around the database one). The operations the
// cook screen uses join this interface with that screen.
class CookSessionRepository
{
public:
    virtual ~CookSessionRepository() = default;

    // The active cook, or none.
    virtual QCoro::Task<std::optional<ActiveCookSession>> loadActiveSession() = 0;

    // Starts a cook of `recipe`. With another recipe's cook active it fails
    // unless `replace` is set; the same recipe's cook is returned as it is.
    virtual QCoro::Task<ActiveCookSession> start(RecipeDetail recipe, bool replace) = 0;
};
