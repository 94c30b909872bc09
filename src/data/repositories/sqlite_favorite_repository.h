#pragma once

#include "core/async.h"
#include "core/clock.h"
#include "data/repositories/device_identity_repository.h"
#include "data/repositories/favorite_repository.h"
#include "data/repositories/scoped_store_support.h"

#include <memory>

class PyrelloDatabase;

// The favorites store over favorite_states, pending_favorite_operations and
// app_metadata. One object serves as FavoriteRepository and DeviceIdentityRepository.
//
// Every write is one transaction on the database worker. An operation takes the
// active scope when it is called, so one that started before a scope switch
// finishes in the old scope. A change identical to the newest queued change of
// the same recipe that was never attempted is not queued again, which keeps the
// queue bounded while nothing drains it.
class SqliteFavoriteRepository final : public FavoriteRepository, public DeviceIdentityRepository
{
public:
    SqliteFavoriteRepository(std::shared_ptr<PyrelloDatabase> database, std::shared_ptr<Clock> clock,
                             std::shared_ptr<UuidSource> ids, QString accountScope = QStringLiteral("anonymous"));

    const QString &activeAccountScope() const { return _activeScope; }

    Subscription watchFavoriteRecipeIds(QObject *context, std::function<void(QSet<QString>)> onIds,
                                        std::function<void(std::exception_ptr)> onError) override;
    QCoro::Task<QSet<QString>> getFavoriteRecipeIds() override;
    QCoro::Task<> setFavorite(QString recipeId, bool isFavorite) override;
    QCoro::Task<> activateAccountScope(std::optional<QString> accountScope) override;
    QCoro::Task<QList<PendingFavoriteOperation>> getPendingOperations(int limit) override;
    QCoro::Task<> markOperationsAttempted(QStringList operationIds) override;
    QCoro::Task<> acknowledgeOperations(QStringList operationIds) override;
    QCoro::Task<> applyRemoteChanges(QList<RemoteFavoriteChange> changes, QString cursor) override;
    QCoro::Task<std::optional<QString>> getSyncCursor() override;
    QCoro::Task<QString> getOrCreateDeviceId() override;
    QCoro::Task<QString> rotateDeviceIdentity() override;

    QCoro::Task<QString> getOrCreateDeviceIdForAccountScope(QString accountScope) override;
    QCoro::Task<QString> rotateDeviceIdentityForAccountScope(QString accountScope) override;

private:
    QCoro::Task<> switchScope(std::optional<QString> accountScope);

    std::shared_ptr<PyrelloDatabase> _database;
    std::shared_ptr<Clock> _clock;
    scopedstore::SharedIdSource _ids;
    QString _activeScope;
    SerialChain _scopeSwitches;
};
