#pragma once

#include "domain/models/active_cook_session.h"
#include "domain/models/recipe_detail.h"

#include <QCoro/QCoroTask>
#include <QSet>
#include <QString>

#include <optional>

// The store of the one active cook. The registry publishes it under this type
// (the notification-aware store around the database one).
//
// The operations that change a running cook take the identifier of the cook
// the caller is acting on: a screen left over from a cook that was replaced
// meanwhile must not move, mark or finish the new one.
class CookSessionRepository
{
public:
    virtual ~CookSessionRepository() = default;

    // The active cook, or none.
    virtual QCoro::Task<std::optional<ActiveCookSession>> loadActiveSession() = 0;

    // Starts a cook of `recipe` at step 0. With another recipe's cook active it
    // fails with CookSessionConflictException unless `replace` is set (the old
    // cook then goes without a cook-log entry); the same recipe's cook is
    // returned as it is. A recipe without steps fails with
    // CookSessionUnavailableException.
    virtual QCoro::Task<ActiveCookSession> start(RecipeDetail recipe, bool replace) = 0;

    // Sets the current step of cook `sessionId`. Fails with
    // CookSessionUnavailableException "There is no active cook session." when
    // that cook is not the active one, and with a RangeError for an index
    // outside its steps.
    virtual QCoro::Task<ActiveCookSession> moveToStep(QString sessionId, int stepIndex) = 0;

    // Replaces the hidden coach tips of cook `sessionId` (at most 256
    // identifiers of 1-128 characters, else ArgumentError "tipIds"). Fails as
    // moveToStep does when that cook is not the active one.
    virtual QCoro::Task<ActiveCookSession> setDismissedCoachTipIds(QString sessionId, QSet<QString> tipIds) = 0;

    // Ends cook `sessionId` into the cook log (one entry under the session
    // identifier, its heat curve copied). Does nothing when that cook is not
    // the active one.
    virtual QCoro::Task<> finish(QString sessionId) = 0;

    // Ends the active cook without a cook-log entry; nothing when none runs.
    virtual QCoro::Task<> discard() = 0;
};
