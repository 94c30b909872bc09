#pragma once

#include "core/subscription.h"
#include "data/repositories/account_scoped_store.h"
#include "domain/models/favorite_sync.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <exception>
#include <functional>
#include <optional>

class QObject;

// The favorite recipes of each account scope, the queue of favorite changes the
// server has not acknowledged, the favorites sync cursor and the device identity
// of the scope. Every operation works on the active account scope ("anonymous"
// until activateAccountScope names another), taken when the operation starts.
class FavoriteRepository : public AccountScopedStore
{
public:
    virtual ~FavoriteRepository() = default;

    // The ids of the favorite recipes: delivered at once and after every
    // committed change of the favorites, in the scope active when this is
    // called (after a scope switch, watch again). A failed read goes to
    // `onError` and the watch goes on. Callbacks run only while `context` lives.
    [[nodiscard]] virtual Subscription watchFavoriteRecipeIds(QObject *context,
                                                              std::function<void(QSet<QString>)> onIds,
                                                              std::function<void(std::exception_ptr)> onError) = 0;
    virtual QCoro::Task<QSet<QString>> getFavoriteRecipeIds() = 0;

    // Stores the flag and queues the change for the server, in one transaction.
    virtual QCoro::Task<> setFavorite(QString recipeId, bool isFavorite) = 0;

    // activateAccountScope (AccountScopedStore): signing in moves the anonymous
    // favorites, queue and device id into the account; signing out clears the
    // anonymous scope, so a signed-out user starts from an empty set.

    // Sync side: the queue oldest first, attempts, acknowledgements, pulled pages.
    virtual QCoro::Task<QList<PendingFavoriteOperation>> getPendingOperations(int limit) = 0;
    virtual QCoro::Task<> markOperationsAttempted(QStringList operationIds) = 0;
    virtual QCoro::Task<> acknowledgeOperations(QStringList operationIds) = 0;
    virtual QCoro::Task<> applyRemoteChanges(QList<RemoteFavoriteChange> changes, QString cursor) = 0;
    virtual QCoro::Task<std::optional<QString>> getSyncCursor() = 0;

    // The device identity of the active scope.
    virtual QCoro::Task<QString> getOrCreateDeviceId() = 0;
    virtual QCoro::Task<QString> rotateDeviceIdentity() = 0;
};
