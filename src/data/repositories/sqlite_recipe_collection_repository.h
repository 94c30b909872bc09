#pragma once

#include "core/async.h"
#include "core/clock.h"
#include "data/repositories/recipe_collection_repository.h"
#include "data/repositories/scoped_store_support.h"

#include <memory>

class PyrelloDatabase;

// The collections store over recipe_collections, recipe_collection_items,
// pending_recipe_collection_operations and the scope's collections cursor in
// app_metadata.
//
// Each operation takes the active account scope once, on the calling thread,
// and runs its statements as one transaction in that scope, so a scope switch
// never lands between the statements of one operation. Scope switches run one
// at a time in call order. The sync-side writes (attempts, acknowledgements,
// pulled pages) refuse the anonymous scope, which is never synchronized: a
// sync that outlives its account's sign-out writes nothing there. A membership change identical to the newest queued
// change of that membership that was never attempted is not queued again.
class SqliteRecipeCollectionRepository final : public RecipeCollectionRepository
{
public:
    SqliteRecipeCollectionRepository(std::shared_ptr<PyrelloDatabase> database, std::shared_ptr<Clock> clock,
                                     std::shared_ptr<UuidSource> ids,
                                     QString accountScope = QStringLiteral("anonymous"));

    const QString &activeAccountScope() const { return _activeScope; }

    Subscription watchCollections(QObject *context, std::function<void(QList<RecipeCollection>)> onCollections,
                                  std::function<void(std::exception_ptr)> onError) override;
    QCoro::Task<QList<RecipeCollection>> getCollections() override;
    QCoro::Task<RecipeCollection> createCollection(QString name, RecipeCollectionIcon icon) override;
    QCoro::Task<> deleteCollection(QString collectionId) override;
    QCoro::Task<> ensureDefaultCollection() override;
    QCoro::Task<> setRecipeMembership(QString collectionId, QString recipeId, bool isMember) override;
    QCoro::Task<> addRecipesToCollection(QString collectionId, QStringList recipeIds) override;
    QCoro::Task<QSet<QString>> getCollectionIdsForRecipe(QString recipeId) override;
    QCoro::Task<> removeRecipeFromAllCollections(QString recipeId) override;
    QCoro::Task<QSet<QString>> getRecipeIds(QString collectionId) override;
    Subscription watchRecipeIds(QString collectionId, QObject *context, std::function<void(QSet<QString>)> onIds,
                                std::function<void(std::exception_ptr)> onError) override;

    QCoro::Task<> activateAccountScope(std::optional<QString> accountScope) override;
    QCoro::Task<QList<PendingRecipeCollectionOperation>> getPendingOperations(int limit) override;
    QCoro::Task<> markOperationsAttempted(QStringList operationIds) override;
    QCoro::Task<> acknowledgeOperations(QStringList operationIds) override;
    QCoro::Task<> applyRemoteChanges(QList<RemoteRecipeCollectionChange> changes, QString cursor) override;
    QCoro::Task<std::optional<QString>> getSyncCursor() override;

private:
    QCoro::Task<> ensureDefaultCollectionIn(QString scope);
    QCoro::Task<> setRecipeMembershipIn(QString scope, QString collectionId, QString recipeId, bool isMember);
    QCoro::Task<> switchScope(std::optional<QString> accountScope);
    // The active scope for the sync-side writes; StateError in the anonymous scope.
    QString syncedScope() const;

    std::shared_ptr<PyrelloDatabase> _database;
    std::shared_ptr<Clock> _clock;
    scopedstore::SharedIdSource _ids;
    QString _activeScope;
    SerialChain _scopeSwitches;
};
