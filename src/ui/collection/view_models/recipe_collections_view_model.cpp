/*
 * Holds the list of recipe collections, the selected one and its recipe ids for the active account
 * scope, and writes changes through the store. Nothing is loaded until initialize() joins the
 * account-scope switches; entering a scope opens the store watches, whose results pass a
 * generation test before they reach the members. User actions run through attempt() and
 * runScopedOperation(), which wait for a pending switch, register the work so that the next switch
 * can drain it, and turn a failure into state. Successful writes then start a detached sync, of
 * which one loop runs at a time. Coroutines resume through settle() and test gone() before they
 * touch a member again.
 */
#include "ui/collection/view_models/recipe_collections_view_model.h"

#include "core/errors.h"
#include "core/local_data_status.h"
#include "core/settle.h"
#include "data/repositories/recipe_collection_repository.h"
#include "data/services/account_scope/account_scope_coordinator.h"
#include "data/services/sync/recipe_collection_sync_service.h"

#include <QPointer>

#include <algorithm>
#include <vector>

namespace {

// Awaits `task`, swallowing its failure, then runs `then`.
template<typename T>
QCoro::Task<> afterward(SharedTask<T> task, std::function<void()> then)
{
    // The failure is not lost: runScopedOperation() awaits the same shared task and passes it on.
    // The tracker built here only signals the end, so draining can wait for it without handling
    // errors.
    try {
        co_await task.get();
    } catch (...) {
    }
    then();
}

// Gives a step without a result a value, so that attempt() can tell success (a value) from failure
// (an empty optional).
QCoro::Task<bool> completed(QCoro::Task<> step)
{
    co_await std::move(step);
    co_return true;
}

// Only the presence of the value counts, not the bool inside it: completed() yields nothing but
// true.
QCoro::Task<CollectionOperationResult> resultOf(QCoro::Task<std::optional<bool>> attempt)
{
    const std::optional<bool> done = co_await std::move(attempt);
    co_return done ? CollectionOperationResult::Done : CollectionOperationResult::Failed;
}

// Creates a collection, with its first recipe when one is given.
QCoro::Task<RecipeCollection> createWithRecipe(std::shared_ptr<RecipeCollectionRepository> store, QString name,
                                               RecipeCollectionIcon icon, std::optional<QString> initialRecipeId)
{
    // The membership needs the id that the store returns, so the two writes run one after the
    // other. Parameters are taken by value because the coroutine needs them after its first
    // suspension.
    const RecipeCollection created = co_await store->createCollection(name, icon);
    if (initialRecipeId) {
        co_await store->setRecipeMembership(created.id, *initialRecipeId, true);
    }
    co_return created;
}

bool containsCollection(const QList<RecipeCollection> &collections, const QString &collectionId)
{
    return std::any_of(collections.cbegin(), collections.cend(),
                       [&](const RecipeCollection &collection) { return collection.id == collectionId; });
}

} // namespace

// Without a given status the view model makes its own, so failures can be reported with no null
// test. The selection starts at the default collection, so there is a selected id even before a
// list has been read.
RecipeCollectionsViewModel::RecipeCollectionsViewModel(std::shared_ptr<RecipeCollectionRepository> collections,
                                                       std::shared_ptr<AccountScopeCoordinator> accountScope,
                                                       std::shared_ptr<RecipeCollectionSyncService> sync,
                                                       std::shared_ptr<LocalDataStatus> localData, QObject *parent)
    : QObject(parent)
    , _store(std::move(collections))
    , _accountScope(std::move(accountScope))
    , _sync(std::move(sync))
    , _localData(localData ? std::move(localData) : std::make_shared<LocalDataStatus>())
    , _selectedCollectionId(kDefaultRecipeCollectionId)
{
}

RecipeCollectionsViewModel::~RecipeCollectionsViewModel()
{
    dispose();
}

// Only the id is kept as state; looking it up gives the collection as last delivered. Empty while
// the list has not arrived or does not contain the id.
std::optional<RecipeCollection> RecipeCollectionsViewModel::selectedCollection() const
{
    for (const RecipeCollection &collection : _collections) {
        if (collection.id == _selectedCollectionId) {
            return collection;
        }
    }
    return std::nullopt;
}

// Silent after dispose(), so work that finishes late may call it without testing for disposal.
void RecipeCollectionsViewModel::notify()
{
    if (!_disposed) {
        Q_EMIT changed();
    }
}

void RecipeCollectionsViewModel::setFailure(Failure failure)
{
    // Reported first, because the next line moves the failure away.
    _localData->report(failure);
    _failure = std::move(failure);
    _isLoading = false;
    notify();
}

// For errors of watches and reads: one that belongs to an older generation must not mark the
// present scope as failed.
void RecipeCollectionsViewModel::setFailureForRequest(quint64 generation, Failure failure)
{
    if (isLatestRequest(generation)) {
        setFailure(std::move(failure));
    }
}

QCoro::Task<> RecipeCollectionsViewModel::initialize()
{
    _isLoading = true;
    notify();
    AccountScopeParticipant participant;
    participant.context = this;
    participant.requested = [this](const AccountScopeChange &) { scopeRequested(); };
    participant.drain = [this] { return drainForScopeSwitch(); };
    participant.leave = [this](AccountScopeChange) { return leaveScope(); };
    participant.enter = [this](AccountScopeChange change) { return enterScope(std::move(change)); };
    participant.settled = [this](const AccountScopeChange &change, std::exception_ptr failure) {
        scopeSettled(change, std::move(failure));
    };
    // Loading ends in scopeSettled(), with or without a failure. The callbacks hold a plain this,
    // so the participation is kept as a member and cancelled in dispose().
    _scopeParticipation = _accountScope->join(std::move(participant));
    co_await _accountScope->settled();
}

// Running operations and the sync loop are not aborted; they find _disposed or gone() at their
// next test.
void RecipeCollectionsViewModel::dispose()
{
    _disposed = true;
    _collectionsSubscription.cancel();
    _recipeIdsSubscription.cancel();
    _scopeParticipation.cancel();
}

// Account-scope switches ----------------------------------------------------------

bool RecipeCollectionsViewModel::isScopeSwitching() const
{
    return _accountScope->isSwitching();
}

void RecipeCollectionsViewModel::scopeRequested()
{
    // The watches stay open until leaveScope(), but from here on onCollections() ignores what they
    // deliver.
    ++_generation; // what the old scope still delivers is dropped
    _isLoading = true;
    _failure.reset();
    _syncFailure.reset();
    notify();
}

QCoro::Task<> RecipeCollectionsViewModel::drainForScopeSwitch()
{
    // The tasks are copied into a list of their own, since each finished operation erases its
    // entry from _runningOperations while this waits.
    std::vector<SharedTask<>> running{_syncOperation};
    for (const auto &[id, operation] : _runningOperations) {
        running.push_back(operation);
    }
    return awaitAllQuietly(std::move(running));
}

// The list, selection and recipe ids stay as they are; the data of the scope entered next replaces
// them.
QCoro::Task<> RecipeCollectionsViewModel::leaveScope()
{
    _collectionsSubscription.cancel();
    _recipeIdsSubscription.cancel();
    co_return;
}

QCoro::Task<> RecipeCollectionsViewModel::enterScope(AccountScopeChange change)
{
    // Raised a second time, after scopeRequested(), so requests begun during the switch are
    // outdated too: with 4 before the switch, the request makes it 5 and entering 6, and a result
    // carrying 5 is dropped.
    const quint64 generation = ++_generation;
    _activeAccountScopeKey = change.scope;
    auto store = _store;
    // The default collection must exist before anything is watched, because the selection falls
    // back to it. A failure leaves through the returned task and no watch is opened.
    auto ensured = co_await settle(this, store->ensureDefaultCollection());
    ensured.rethrowFailure();
    if (ensured.gone() || !isLatestRequest(generation)) {
        co_return;
    }
    _collectionsSubscription = store->watchCollections(
        this, [this, generation](QList<RecipeCollection> collections) { onCollections(generation, collections); },
        [this, generation](std::exception_ptr error) { setFailureForRequest(generation, failureOf(error)); });
    co_await watchSelectedCollection(generation);
}

void RecipeCollectionsViewModel::scopeSettled(const AccountScopeChange &change, std::exception_ptr failure)
{
    if (failure) {
        setFailure(failureOf(failure));
        return;
    }
    _isLoading = false;
    notify();
    // Detached, so that settling the switch does not wait for the sync. Without a scope there is
    // no account to sync.
    if (change.scope && _sync->isConfigured() && !_disposed) {
        detach(synchronize(*change.scope));
    }
}

void RecipeCollectionsViewModel::onCollections(quint64 generation, const QList<RecipeCollection> &collections)
{
    if (!isLatestRequest(generation)) {
        return;
    }
    _collections = collections;
    _failure.reset(); // what is stored reads again
    // The selected collection is gone (deleted here or by a server change).
    if (!containsCollection(_collections, _selectedCollectionId)
        && _selectedCollectionId != kDefaultRecipeCollectionId) {
        // The old recipe ids are cleared at once, or they would show under the default collection
        // until its own are read. The default id is exempt from the test above, so a list without
        // it does not restart the watch on each delivery.
        _selectedCollectionId = kDefaultRecipeCollectionId;
        _selectedRecipeIds.clear();
        detach(watchSelectedCollection(generation),
               [this, generation, self = QPointer(this)](std::exception_ptr error) {
                   // The detached watch can fail after the view model is destroyed, hence the
                   // guarded pointer.
                   if (self) {
                       setFailureForRequest(generation, failureOf(error));
                   }
               });
    }
    notify();
}

// Replaces the recipe watch with one for the selected collection, then also reads the ids once.
// Watching starts before the read, so a change between the two is not missed.
QCoro::Task<> RecipeCollectionsViewModel::watchSelectedCollection(quint64 generation)
{
    const std::optional<QString> scopeKey = _activeAccountScopeKey;
    _recipeIdsSubscription.cancel();
    if (!isLatestRequest(generation)) {
        co_return;
    }
    const QString selected = _selectedCollectionId;
    // A result counts only while this request, scope and selection still hold.
    auto isCurrent = [this, generation, scopeKey, selected] {
        // The generation alone is not enough, since selecting does not raise it: if A is selected
        // and then B while A's read still runs, A's ids arrive with a valid generation but are
        // dropped because the selection is now B.
        return isLatestRequest(generation) && _activeAccountScopeKey == scopeKey && _selectedCollectionId == selected;
    };
    auto store = _store;
    _recipeIdsSubscription = store->watchRecipeIds(
        selected, this,
        [this, isCurrent](QSet<QString> ids) {
            if (isCurrent()) {
                _selectedRecipeIds = ids;
                notify();
            }
        },
        [this, generation](std::exception_ptr error) { setFailureForRequest(generation, failureOf(error)); });
    auto read = co_await settle(this, store->getRecipeIds(selected));
    const QSet<QString> ids = read.take();
    // gone() is tested first, because isCurrent() reads members.
    if (!read.gone() && isCurrent()) {
        _selectedRecipeIds = ids;
        notify();
    }
}

// Operations ------------------------------------------------------------------------

template<typename T>
QCoro::Task<T> RecipeCollectionsViewModel::runScopedOperation(std::function<QCoro::Task<T>()> operation)
{
    // Runs an operation only after a pending switch has settled, so it works on the scope then
    // active, and lists it in _runningOperations until it ends so that drainForScopeSwitch() can
    // wait for it.
    auto accountScope = _accountScope;
    auto switched = co_await settle(this, accountScope->settled());
    switched.rethrowFailure();
    if (switched.gone() || _disposed) {
        throw StateError(QStringLiteral("Recipe collections view model is disposed."));
    }
    SharedTask<T> shared(operation());
    const quint64 id = ++_nextOperation;
    SharedTask<> tracker(afterward(shared, [self = QPointer(this), id] {
        if (self) {
            self->_runningOperations.erase(id);
        }
    }));
    // An operation that finished without suspending has already run its erase; adding it now would
    // leave an entry that nothing removes.
    if (!tracker.isDone()) {
        _runningOperations.emplace(id, tracker);
    }
    co_return co_await shared.get();
}

template<typename T>
QCoro::Task<std::optional<T>> RecipeCollectionsViewModel::attempt(std::function<QCoro::Task<T>()> operation)
{
    // Turns a thrown failure into an empty result and _actionFailure, which is kept apart from the
    // _failure of loading the list.
    auto ran = co_await settle(this, runScopedOperation<T>(std::move(operation)));
    std::optional<T> value;
    std::optional<Failure> failure;
    if (ran.failed()) {
        failure = ran.failure();
    } else {
        value = ran.take();
    }
    if (!ran.gone() && failure) {
        _localData->report(*failure);
    }
    // A success carries no failure and so clears the one of an earlier action. Views are notified
    // only when the value differs, so the same failure twice in a row signals once.
    if (!ran.gone() && failure != _actionFailure) {
        _actionFailure = std::move(failure);
        notify();
    }
    co_return value;
}

QCoro::Task<CollectionOperationResult> RecipeCollectionsViewModel::attemptStep(std::function<QCoro::Task<>()> step)
{
    std::function<QCoro::Task<bool>()> operation = [step = std::move(step)] { return completed(step()); };
    return resultOf(attempt<bool>(std::move(operation)));
}

QCoro::Task<CollectionOperationResult> RecipeCollectionsViewModel::selectCollection(QString collectionId)
{
    return attemptStep([this, collectionId] { return selectInScope(collectionId); });
}

QCoro::Task<> RecipeCollectionsViewModel::selectInScope(QString collectionId)
{
    if (collectionId == _selectedCollectionId) {
        co_return;
    }
    _selectedCollectionId = collectionId;
    // Cleared before the new ids are read, so the previous collection's recipes do not show under
    // the new selection.
    _selectedRecipeIds.clear();
    notify();
    co_await watchSelectedCollection(_generation);
}

QCoro::Task<std::optional<RecipeCollection>>
RecipeCollectionsViewModel::createCollection(QString name, RecipeCollectionIcon icon,
                                             std::optional<QString> initialRecipeId)
{
    return attempt<RecipeCollection>(
        [this, name, icon, initialRecipeId] { return createInScope(name, icon, initialRecipeId); });
}

QCoro::Task<RecipeCollection> RecipeCollectionsViewModel::createInScope(QString name, RecipeCollectionIcon icon,
                                                                        std::optional<QString> initialRecipeId)
{
    // The created collection is returned even if the view model is gone by then; only starting the
    // sync needs it.
    auto made = co_await settle(this, createWithRecipe(_store, name, icon, initialRecipeId));
    RecipeCollection created = made.take();
    if (!made.gone()) {
        synchronizeIfSignedIn();
    }
    co_return created;
}

QCoro::Task<CollectionOperationResult> RecipeCollectionsViewModel::setRecipeMembership(QString collectionId,
                                                                                      bool isMember, QString recipeId)
{
    return attemptStep(
        [this, collectionId, isMember, recipeId] { return setMembershipInScope(collectionId, isMember, recipeId); });
}

QCoro::Task<> RecipeCollectionsViewModel::setMembershipInScope(QString collectionId, bool isMember, QString recipeId)
{
    auto written = co_await settle(this, _store->setRecipeMembership(collectionId, recipeId, isMember));
    // Rethrown so that attempt() records it; no sync starts after a failed write.
    written.rethrowFailure();
    if (!written.gone()) {
        synchronizeIfSignedIn();
    }
}

QCoro::Task<CollectionOperationResult> RecipeCollectionsViewModel::deleteCollection(QString collectionId)
{
    return attemptStep([this, collectionId] { return deleteInScope(collectionId); });
}

QCoro::Task<> RecipeCollectionsViewModel::deleteInScope(QString collectionId)
{
    auto deleted = co_await settle(this, _store->deleteCollection(collectionId));
    deleted.rethrowFailure();
    if (deleted.gone()) {
        co_return;
    }
    // If the watch has already delivered the shortened list, onCollections() has moved the
    // selection and this is skipped. Calling selectCollection() here could wait for a switch that
    // is itself waiting for this operation to drain.
    if (_selectedCollectionId == collectionId) {
        // Not a scoped operation of its own: this one already counts as running.
        auto reselected = co_await settle(this, selectInScope(kDefaultRecipeCollectionId));
        reselected.rethrowFailure();
        if (reselected.gone()) {
            co_return;
        }
    }
    synchronizeIfSignedIn();
}

QCoro::Task<std::optional<QSet<QString>>> RecipeCollectionsViewModel::collectionIdsForRecipe(QString recipeId)
{
    // Captures the store rather than this, as the read needs no other member.
    return attempt<QSet<QString>>(
        [store = _store, recipeId] { return store->getCollectionIdsForRecipe(recipeId); });
}

// Sync ------------------------------------------------------------------------------

void RecipeCollectionsViewModel::synchronizeIfSignedIn()
{
    // Skipped during a switch, because scopeSettled() starts the sync of the scope that is
    // entered.
    if (_activeAccountScopeKey && _sync->isConfigured() && !isScopeSwitching()) {
        detach(synchronize(*_activeAccountScopeKey));
    }
}

// Unlike synchronizeIfSignedIn(), waits for a pending switch instead of skipping, and completes
// only when the sync has ended.
QCoro::Task<> RecipeCollectionsViewModel::syncNow()
{
    auto accountScope = _accountScope;
    auto switched = co_await settle(this, accountScope->settled());
    switched.rethrowFailure();
    if (switched.gone()) {
        co_return;
    }
    if (_activeAccountScopeKey && _sync->isConfigured() && !_disposed) {
        co_await synchronize(*_activeAccountScopeKey);
    }
}

QCoro::Task<> RecipeCollectionsViewModel::synchronize(QString scope)
{
    // The scope was chosen by the caller earlier and may have been left since, notably when this
    // is called again after another scope's loop.
    if (_disposed || isScopeSwitching() || _activeAccountScopeKey != scope) {
        co_return;
    }
    if (!isSyncRunning()) {
        _syncScope = scope;
        SharedTask<> loop(runSyncLoop(scope));
        _syncOperation = loop;
        // Awaits the local handle, since _syncOperation may be replaced by a later loop before
        // this resumes.
        co_await loop.get();
        co_return;
    }
    SharedTask<> running = _syncOperation;
    if (_syncScope != scope) {
        // Another scope's loop: this scope's turn comes after it.
        auto previous = co_await settle(this, running.get());
        previous.rethrowFailure();
        if (!previous.gone()) {
            co_await synchronize(scope);
        }
        co_return;
    }
    // The running pass may have started before the caller's change was written, so it asks for
    // another. Three requests during one pass set the same flag and cause one extra pass, and all
    // of them wait for the loop's end.
    _syncRerunRequested = true;
    co_await running.get();
}

QCoro::Task<> RecipeCollectionsViewModel::runSyncLoop(QString scope)
{
    auto sync = _sync;
    for (;;) {
        // Reset before the pass, so a request made while it syncs or refreshes is still seen at
        // the end of the loop.
        _syncRerunRequested = false;
        auto synced = co_await settle(this, sync->synchronize(scope));
        if (synced.gone()) {
            co_return;
        }
        // Taken after the await, as the scope may have changed during the sync; a result for a
        // scope no longer active must not alter what is shown.
        const bool current = _activeAccountScopeKey == scope && !isScopeSwitching();
        if (synced.failed()) {
            // What is stored stays shown; the failure is the sync's alone.
            if (current) {
                _syncFailure = synced.failure();
                notify();
            }
            // A failed sync ends the loop even if a rerun was requested; the next request starts a
            // new one.
            co_return;
        }
        if (current && _syncFailure) {
            _syncFailure.reset();
            notify();
        }
        auto refreshed = co_await settle(this, refreshAfterSync(scope));
        if (refreshed.gone()) {
            co_return;
        }
        if (refreshed.failed()) {
            // Tested again because the refresh suspended too. Here the saved data could not be
            // read, so the failure goes to _failure and the local data status, not to
            // _syncFailure.
            if (_activeAccountScopeKey == scope && !isScopeSwitching()) {
                setFailure(refreshed.failure());
            }
            co_return;
        }
        if (_disposed || isScopeSwitching() || _activeAccountScopeKey != scope || !_syncRerunRequested) {
            co_return;
        }
    }
}

QCoro::Task<> RecipeCollectionsViewModel::refreshAfterSync(QString scope)
{
    // Remembered before the read: if the account switches away and back meanwhile, the scope key
    // matches again but the generation does not.
    const quint64 generation = _generation;
    auto store = _store;
    auto read = co_await settle(this, store->getCollections());
    const QList<RecipeCollection> collections = read.take();
    if (read.gone() || _disposed || isScopeSwitching() || _activeAccountScopeKey != scope
        || generation != _generation) {
        co_return;
    }
    _collections = collections;
    _failure.reset(); // what is stored reads again
    if (!containsCollection(_collections, _selectedCollectionId)) {
        _selectedCollectionId = kDefaultRecipeCollectionId;
    }
    // Also run when the selection is unchanged, since the sync may have altered its recipes. The
    // change signal for the new list comes from there, together with the recipe ids.
    co_await watchSelectedCollection(generation);
}
