#pragma once

#include "core/async.h"
#include "core/failure.h"
#include "core/load_state.h"
#include "core/subscription.h"
#include "domain/models/recipe_collection.h"

#include <QList>
#include <QObject>
#include <QSet>
#include <QString>

#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <optional>

class AccountScopeCoordinator;
struct AccountScopeChange;
class LocalDataStatus;
class RecipeCollectionRepository;
class RecipeCollectionSyncService;

enum class CollectionOperationResult {
    Done,
    Failed, // actionFailure() says why
};

// The application-wide recipe collections: the live collections of the active
// account scope, the selected collection and its recipes. Takes part in the
// account-scope switches of the AccountScopeCoordinator (which switches the
// collections store), watching the new scope after each, and syncs the
// signed-in scope after each switch and each change. A failed switch, stream
// or read shows as failure(), a failed sync as syncFailure() alone: the lists
// keep what is stored. Each clears with the next success of its kind (a list
// read, a sync) and with a new switch.
//
// A switch waits for the running sync and every running operation; operations
// wait for a pending switch, so none writes into a scope that is being left.
class RecipeCollectionsViewModel : public QObject
{
    Q_OBJECT
public:
    RecipeCollectionsViewModel(std::shared_ptr<RecipeCollectionRepository> collections,
                               std::shared_ptr<AccountScopeCoordinator> accountScope,
                               std::shared_ptr<RecipeCollectionSyncService> sync,
                               std::shared_ptr<LocalDataStatus> localData = nullptr, QObject *parent = nullptr);
    ~RecipeCollectionsViewModel() override;

    // Whether the device's saved data can be used; a failure of the folders
    // that leaves it unusable is reported there. Never null.
    const std::shared_ptr<LocalDataStatus> &localData() const { return _localData; }

    // Joins the account-scope switches; completes when the current scope is watched.
    QCoro::Task<> initialize();

    const QList<RecipeCollection> &collections() const { return _collections; }
    const QString &selectedCollectionId() const { return _selectedCollectionId; }
    const QSet<QString> &selectedRecipeIds() const { return _selectedRecipeIds; }
    std::optional<RecipeCollection> selectedCollection() const;
    // True from the start of a scope switch until it completes or fails.
    bool isLoading() const { return _isLoading; }
    // The last failure of a switch, a stream or a read, until the next read.
    std::optional<Failure> failure() const { return _failure; }
    // The last sync's failure, until a sync succeeds.
    std::optional<Failure> syncFailure() const { return _syncFailure; }
    LoadState loadState() const
    {
        return _isLoading ? LoadState::Loading : _failure ? LoadState::Failed : LoadState::Ready;
    }

    // Waits for a pending switch, then syncs the signed-in scope (or joins its
    // running sync); does nothing while signed out or without sync.
    QCoro::Task<> syncNow();

    // The operations wait for a pending switch and never throw: a failure (the
    // store's error, or "Recipe collections view model is disposed.") ends as
    // Failed (or none) and as actionFailure(); a success clears actionFailure().
    QCoro::Task<CollectionOperationResult> selectCollection(QString collectionId);
    QCoro::Task<std::optional<RecipeCollection>> createCollection(QString name, RecipeCollectionIcon icon,
                                                                  std::optional<QString> initialRecipeId = std::nullopt);
    QCoro::Task<CollectionOperationResult> setRecipeMembership(QString collectionId, bool isMember, QString recipeId);
    QCoro::Task<CollectionOperationResult> deleteCollection(QString collectionId);
    QCoro::Task<std::optional<QSet<QString>>> collectionIdsForRecipe(QString recipeId);
    // The failure of the last operation; none after a success.
    std::optional<Failure> actionFailure() const { return _actionFailure; }

    // Stops notifications and subscriptions; running work stops at its next test.
    void dispose();
    bool isDisposed() const { return _disposed; }

Q_SIGNALS:
    void changed();

private:
    // The steps of an account-scope switch (AccountScopeParticipant).
    void scopeRequested();
    QCoro::Task<> drainForScopeSwitch();
    QCoro::Task<> leaveScope();
    QCoro::Task<> enterScope(AccountScopeChange change);
    void scopeSettled(const AccountScopeChange &change, std::exception_ptr failure);
    bool isScopeSwitching() const;

    QCoro::Task<> watchSelectedCollection(quint64 generation);
    QCoro::Task<> selectInScope(QString collectionId);
    QCoro::Task<RecipeCollection> createInScope(QString name, RecipeCollectionIcon icon,
                                                std::optional<QString> initialRecipeId);
    QCoro::Task<> setMembershipInScope(QString collectionId, bool isMember, QString recipeId);
    QCoro::Task<> deleteInScope(QString collectionId);
    void onCollections(quint64 generation, const QList<RecipeCollection> &collections);

    template<typename T>
    QCoro::Task<T> runScopedOperation(std::function<QCoro::Task<T>()> operation);
    // runScopedOperation, with its failure kept as actionFailure() and given as none.
    template<typename T>
    QCoro::Task<std::optional<T>> attempt(std::function<QCoro::Task<T>()> operation);
    QCoro::Task<CollectionOperationResult> attemptStep(std::function<QCoro::Task<>()> step);

    void synchronizeIfSignedIn();
    QCoro::Task<> synchronize(QString scope);
    QCoro::Task<> runSyncLoop(QString scope);
    QCoro::Task<> refreshAfterSync(QString scope);
    bool isSyncRunning() const { return _syncOperation.isValid() && !_syncOperation.isDone(); }
    bool isLatestRequest(quint64 generation) const { return generation == _generation && !_disposed; }

    void setFailure(Failure failure);
    void setFailureForRequest(quint64 generation, Failure failure);
    void notify();

    std::shared_ptr<RecipeCollectionRepository> _store;
    std::shared_ptr<AccountScopeCoordinator> _accountScope;
    std::shared_ptr<RecipeCollectionSyncService> _sync;
    std::shared_ptr<LocalDataStatus> _localData;

    QList<RecipeCollection> _collections;
    QString _selectedCollectionId;
    QSet<QString> _selectedRecipeIds;
    bool _isLoading = false;
    std::optional<Failure> _failure;
    std::optional<Failure> _syncFailure;
    std::optional<Failure> _actionFailure;

    quint64 _generation = 0; // raised by every requested and entered scope; older results are dropped
    SharedTask<> _syncOperation;   // done when no loop runs
    std::optional<QString> _syncScope;
    bool _syncRerunRequested = false;
    std::map<quint64, SharedTask<>> _runningOperations; // never fail
    quint64 _nextOperation = 0;
    std::optional<QString> _activeAccountScopeKey;
    bool _disposed = false;

    Subscription _collectionsSubscription;
    Subscription _recipeIdsSubscription;
    Subscription _scopeParticipation;
};
