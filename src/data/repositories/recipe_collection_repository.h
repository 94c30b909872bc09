#pragma once

#include "core/subscription.h"
#include "data/repositories/account_scoped_store.h"
#include "domain/models/recipe_collection.h"
#include "domain/models/recipe_collection_sync.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <exception>
#include <functional>
#include <optional>

class QObject;

// The user's recipe collections per account scope: the default collection that
// always exists, collections with their icons and memberships (tombstoned, never
// removed), and the queue of collection changes for the server. Each operation
// takes the active account scope once, when it is called, and writes in one
// transaction together with its queued operation.
class RecipeCollectionRepository : public AccountScopedStore
{
public:
    virtual ~RecipeCollectionRepository() = default;

    // Local side ----------------------------------------------------------------

    // The live collections, default first, then by creation: delivered at once
    // and after every committed change of the collections or their memberships.
    // Watches, like every operation, the scope active when it is called; a
    // failed read goes to `onError` and the watch goes on. Callbacks run only
    // while `context` lives.
    [[nodiscard]] virtual Subscription watchCollections(QObject *context,
                                                        std::function<void(QList<RecipeCollection>)> onCollections,
                                                        std::function<void(std::exception_ptr)> onError) = 0;
    // ensureDefaultCollection, then the current list.
    virtual QCoro::Task<QList<RecipeCollection>> getCollections() = 0;

    // A new, empty, non-default collection. The name is trimmed and its runs of
    // white space become one blank; ArgumentError "name" "must contain 1-48
    // characters" otherwise.
    virtual QCoro::Task<RecipeCollection> createCollection(QString name, RecipeCollectionIcon icon) = 0;

    // Tombstones the collection and its live memberships. ArgumentError "The
    // default collection cannot be deleted."; StateError "Collection not found."
    virtual QCoro::Task<> deleteCollection(QString collectionId) = 0;

    // Creates the default collection when the scope has none (live or deleted).
    virtual QCoro::Task<> ensureDefaultCollection() = 0;

    // Adding needs a live collection (StateError "Collection not found."); a
    // removed membership comes back with its first added time. Removing a recipe
    // that is not a member changes and queues nothing.
    virtual QCoro::Task<> setRecipeMembership(QString collectionId, QString recipeId, bool isMember) = 0;

    // setRecipeMembership(collectionId, each recipe, true), all in one
    // transaction (all or nothing): how the favorites are filed in the default
    // collection after every scope switch.
    virtual QCoro::Task<> addRecipesToCollection(QString collectionId, QStringList recipeIds) = 0;

    virtual QCoro::Task<QSet<QString>> getCollectionIdsForRecipe(QString recipeId) = 0;
    // Removes every live membership of the recipe, one transaction each.
    virtual QCoro::Task<> removeRecipeFromAllCollections(QString recipeId) = 0;
    virtual QCoro::Task<QSet<QString>> getRecipeIds(QString collectionId) = 0;
    // The recipe ids of the collection, watched as watchCollections does.
    // Throws ArgumentError "collectionId" "must contain 1-200 characters" for a bad id.
    [[nodiscard]] virtual Subscription watchRecipeIds(QString collectionId, QObject *context,
                                                      std::function<void(QSet<QString>)> onIds,
                                                      std::function<void(std::exception_ptr)> onError) = 0;

    // Sync and scope side --------------------------------------------------------

    // activateAccountScope (AccountScopedStore): a switch to an account adopts
    // the anonymous collections, memberships and queue; a sign-out deletes
    // nothing; every switch ends by ensuring the default collection of the
    // active scope.

    // Only an account scope is synchronized: in the anonymous scope the three
    // writes below fail with StateError and store nothing.
    virtual QCoro::Task<QList<PendingRecipeCollectionOperation>> getPendingOperations(int limit) = 0;
    virtual QCoro::Task<> markOperationsAttempted(QStringList operationIds) = 0;
    virtual QCoro::Task<> acknowledgeOperations(QStringList operationIds) = 0;
    // Applies a pulled page and stores its cursor, all or nothing.
    virtual QCoro::Task<> applyRemoteChanges(QList<RemoteRecipeCollectionChange> changes, QString cursor) = 0;
    virtual QCoro::Task<std::optional<QString>> getSyncCursor() = 0;
};
