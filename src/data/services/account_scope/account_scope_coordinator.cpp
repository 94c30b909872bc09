/*
 * Keeps the account-scoped stores and the joined participants in step with the signed-in session
 * by running switches and joins as a chain of coroutines. A session change becomes a step that
 * waits for the chain's tail, drains and leaves the old scope, switches the stores, enters the new
 * scope and then settles the participants. The steps share a ChainState, whose generation tells an
 * older switch to stop and whose pending count tells when the chain is idle. Participants are
 * looked up again by id around each wait, because hooks may add or remove them.
 */
#include "data/services/account_scope/account_scope_coordinator.h"

#include "core/settle.h"
#include "data/repositories/account_scoped_store.h"
#include "data/services/auth/auth_gateway.h"

QCoro::Task<> awaitAllQuietly(std::vector<SharedTask<>> tasks)
{
    for (const SharedTask<> &task : tasks) {
        co_await awaitQuietly(task);
    }
}

AccountScopeChange AccountScopeChange::of(const std::optional<AuthSession> &session)
{
    return AccountScopeChange{session, session ? std::optional(session->accountScopeKey()) : std::nullopt};
}

// Only takes over its arguments; no store is switched until start() or requestScope() is called.
AccountScopeCoordinator::AccountScopeCoordinator(std::shared_ptr<AuthGateway> auth,
                                                 std::vector<std::shared_ptr<AccountScopedStore>> stores,
                                                 QObject *parent)
    : QObject(parent)
    , _auth(std::move(auth))
    , _stores(std::move(stores))
{
}

AccountScopeCoordinator::~AccountScopeCoordinator() = default;

// A second call does nothing, so the session signal stays connected once and one session change
// makes one switch request.
void AccountScopeCoordinator::start()
{
    if (_started) {
        return;
    }
    _started = true;
    connect(_auth.get(), &AuthGateway::sessionChanged, this,
            [this](const std::optional<AuthSession> &session) { detach(requestScope(session)); });
    detach(requestScope(_auth->currentSession()));
}

std::optional<AuthSession> AccountScopeCoordinator::session() const
{
    return _auth->currentSession();
}

// A participant whose context was destroyed stays in the map but is reported as absent here, so
// its hooks are not run. The pointer is into the map and holds only until that entry is erased, so
// look it up again after a wait.
const AccountScopeParticipant *AccountScopeCoordinator::participant(quint64 id) const
{
    const auto found = _participants.find(id);
    if (found == _participants.end() || !found->second.context) {
        return nullptr;
    }
    return &found->second;
}

// A copy of the ids, so that a loop over them stays valid when a hook joins or cancels a
// participant.
std::vector<quint64> AccountScopeCoordinator::participantIds() const
{
    std::vector<quint64> ids;
    for (const auto &[id, participant] : _participants) {
        ids.push_back(id);
    }
    return ids;
}

// Copies of a Step share the flag, so pending drops by one however many of them call this. A step
// that settled its participants has already ended when the wrapper in enqueue() ends it again.
void AccountScopeCoordinator::Step::end()
{
    if (!*ended) {
        *ended = true;
        --state->pending;
    }
}

// The step is handed the old tail to wait for, and its wrapper then becomes the new tail. With two
// requests in a row pending is 2, and the second step waits for the first one's wrapper.
QCoro::Task<> AccountScopeCoordinator::enqueue(std::function<QCoro::Task<>(SharedTask<>, Step)> step)
{
    ++_state->pending;
    Step token{_state, std::make_shared<bool>(false)};
    // The wrapper lambda captures nothing: its parameters live in the coroutine's frame, while
    // captures would be gone with the temporary lambda after the first suspension.
    SharedTask<> done(
        [](Step token, QCoro::Task<> inner) -> QCoro::Task<> {
            try {
                co_await std::move(inner);
            } catch (...) {
                // A step records its own failures; nothing may break the chain.
            }
            // Covers the steps that returned early, as stale ones do; without it pending would
            // stay above zero and settled() would not complete.
            token.end();
        }(token, step(_state->tail, token)));
    _state->tail = done;
    return done.get();
}

QCoro::Task<> AccountScopeCoordinator::requestScope(std::optional<AuthSession> session)
{
    const AccountScopeChange change = AccountScopeChange::of(session);
    // Raising the generation makes the switches already in the chain stale: after requests 1 and
    // 2, isLatest(1) is false and the first switch stops at its next test.
    const quint64 generation = ++_state->generation;
    QCoro::Task<> switched = enqueue([this, generation, change](SharedTask<> previous, Step step) {
        return runSwitch(generation, std::move(previous), std::move(step), change);
    });
    for (quint64 id : participantIds()) {
        if (const AccountScopeParticipant *p = participant(id); p && p->requested) {
            p->requested(change);
        }
    }
    return switched;
}

Subscription AccountScopeCoordinator::join(AccountScopeParticipant participant)
{
    const quint64 id = ++_nextParticipant;
    _participants.emplace(id, std::move(participant));
    _joining.insert(id);
    // A step in the chain enters it when it ends; otherwise a step of its own does.
    if (_state->pending == 0) {
        detach(enqueue(
            [this](SharedTask<> previous, Step step) { return runJoin(std::move(previous), std::move(step)); }));
    }
    // The guarded pointer lets the subscription outlive the coordinator; cancelling it then does
    // nothing.
    return Subscription([self = QPointer(this), id] {
        if (self) {
            self->_participants.erase(id);
            self->_joining.erase(id);
        }
    });
}

QCoro::Task<> AccountScopeCoordinator::settled() const
{
    return waitUntilSettled(_state);
}

// Static and given the shared state, so the wait does not depend on the coordinator staying alive.
// The tail is read anew in each round, as a step may have been added during the wait.
QCoro::Task<> AccountScopeCoordinator::waitUntilSettled(std::shared_ptr<ChainState> state)
{
    while (state->pending > 0 && state->tail.isValid()) {
        co_await awaitQuietly(state->tail);
    }
}

// Turns a throwing enter hook into an Outcome, so one participant's failure does not keep the
// others from entering. A missing participant or hook counts as success.
QCoro::Task<AccountScopeCoordinator::Outcome> AccountScopeCoordinator::enter(quint64 id, AccountScopeChange change)
{
    const AccountScopeParticipant *p = participant(id);
    if (!p || !p->enter) {
        co_return Outcome{};
    }
    try {
        co_await p->enter(std::move(change));
    } catch (...) {
        co_return Outcome{std::current_exception()};
    }
    co_return Outcome{};
}

QCoro::Task<> AccountScopeCoordinator::runSwitch(quint64 generation, SharedTask<> previous, Step step,
                                                 AccountScopeChange change)
{
    // After each settle() gone() is tested first, because the coordinator may have been destroyed
    // during the wait and its members must not be touched then.
    const auto waited = co_await settle(this, awaitQuietly(std::move(previous)));
    if (waited.gone() || !isLatest(generation)) {
        co_return;
    }

    // Running work ends in the scope it started in.
    std::vector<SharedTask<>> running;
    // The drain hooks are all called before the first wait, so the running work ends side by side.
    for (quint64 id : participantIds()) {
        if (const AccountScopeParticipant *p = participant(id); p && p->drain) {
            running.emplace_back(p->drain());
        }
    }
    const auto drained = co_await settle(this, awaitAllQuietly(std::move(running)));
    if (drained.gone() || !isLatest(generation)) {
        co_return;
    }

    // From here to the last store the generation is not tested: a newer request waits in the chain
    // until this switch has gone through its stores. A failed leave keeps the stores from
    // switching, and a failed store skips those after it.
    std::exception_ptr failure;
    for (quint64 id : participantIds()) {
        if (const AccountScopeParticipant *p = participant(id); p && p->leave) {
            const auto left = co_await settle(this, p->leave(change));
            if (left.gone()) {
                co_return;
            }
            if (left.failed()) {
                failure = left.error();
                break;
            }
        }
    }
    if (!failure) {
        // The loop suspends between stores, so it walks a copy in the coroutine's own frame.
        const auto stores = _stores;
        for (const std::shared_ptr<AccountScopedStore> &store : stores) {
            const auto switched = co_await settle(this, store->activateAccountScope(change.scope));
            if (switched.gone()) {
                co_return;
            }
            if (switched.failed()) {
                failure = switched.error();
                break;
            }
        }
    }
    if (!isLatest(generation)) {
        co_return; // the newer switch settles and announces
    }
    if (!failure) {
        _currentSession = change.session;
        _currentScope = change.scope;
    }

    auto entered = co_await settle(this, enterAll(participantIds(), change, failure));
    if (entered.gone() || !isLatest(generation)) {
        co_return;
    }
    _lastFailure = failure;
    settleParticipants(step, change, entered.take());
    if (!failure) {
        Q_EMIT scopeChanged(_currentScope);
    }
}

QCoro::Task<std::map<quint64, std::exception_ptr>>
AccountScopeCoordinator::enterAll(std::vector<quint64> ids, AccountScopeChange change, std::exception_ptr failure)
{
    std::map<quint64, std::exception_ptr> outcomes;
    while (!ids.empty()) {
        for (quint64 id : ids) {
            std::exception_ptr own = failure;
            // After a failed switch the enter hooks are skipped and each participant gets the
            // switch's failure as its outcome.
            if (!failure) {
                auto entered = co_await settle(this, enter(id, change));
                if (entered.gone()) {
                    co_return outcomes;
                }
                own = entered.take().failure;
            }
            outcomes[id] = own;
        }
        // Those that joined meanwhile enter too.
        ids.clear();
        // A joined id stays in _joining until it is settled, so ids that already have an outcome
        // are skipped; otherwise this loop would not end.
        for (quint64 id : _joining) {
            if (!outcomes.count(id)) {
                ids.push_back(id);
            }
        }
    }
    co_return outcomes;
}

void AccountScopeCoordinator::settleParticipants(Step &step, const AccountScopeChange &change,
                                                 const std::map<quint64, std::exception_ptr> &outcomes)
{
    step.end(); // the settled hooks may start work that waits for no switch
    for (const auto &[id, outcome] : outcomes) {
        _joining.erase(id);
        if (const AccountScopeParticipant *p = participant(id); p && p->settled) {
            p->settled(change, outcome);
        }
    }
}

// Enters those who joined while the chain was idle, using the scope and failure of the last switch
// that ended. It has no generation test, since it switches no store.
QCoro::Task<> AccountScopeCoordinator::runJoin(SharedTask<> previous, Step step)
{
    const auto waited = co_await settle(this, awaitQuietly(std::move(previous)));
    if (waited.gone()) {
        co_return;
    }
    const AccountScopeChange change{_currentSession, _currentScope};
    const std::exception_ptr failure = _lastFailure;
    auto entered =
        co_await settle(this, enterAll(std::vector<quint64>(_joining.cbegin(), _joining.cend()), change, failure));
    if (entered.gone()) {
        co_return;
    }
    settleParticipants(step, change, entered.take());
}
