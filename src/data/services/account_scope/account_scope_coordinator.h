#pragma once

#include "core/async.h"
#include "core/subscription.h"
#include "domain/models/auth_session.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>

class AccountScopedStore;
class AuthGateway;

// Awaits each valid task in turn, ignoring failures: how a participant drains
// its running work before a switch.
QCoro::Task<> awaitAllQuietly(std::vector<SharedTask<>> tasks);

// One switch of the account scope: the session it follows (none: signed out)
// and the scope the stores take ("anonymous" is none).
struct AccountScopeChange
{
    std::optional<AuthSession> session;
    std::optional<QString> scope;

    static AccountScopeChange of(const std::optional<AuthSession> &session);
};

// What a view model or a sync loop does around a switch. Every hook is
// optional; hooks run on the interface thread and only while `context` lives.
struct AccountScopeParticipant
{
    QPointer<QObject> context;
    // A switch was asked for (it starts after the earlier ones).
    std::function<void(const AccountScopeChange &)> requested;
    // The running work that must end before the stores switch (its failure is ignored).
    std::function<QCoro::Task<>()> drain;
    // The last steps in the scope being left, after every drain; a failure fails the switch.
    std::function<QCoro::Task<>(AccountScopeChange)> leave;
    // Every store is in the new scope: re-read and re-subscribe. A failure is this participant's own.
    std::function<QCoro::Task<>(AccountScopeChange)> enter;
    // The latest switch ended; `failure` is the switch's or this participant's
    // enter failure, null on success.
    std::function<void(const AccountScopeChange &, std::exception_ptr failure)> settled;
};

// Follows the signed-in session and switches every account-scoped store to its
// scope. Switches run one at a time, in request order, under one chain:
//   drain every participant's running work; stop when a newer request came;
//   let each participant leave the old scope; switch the stores in their fixed
//   order; let each participant enter the new scope; then, for the latest
//   request only, settle the participants and announce the scope.
// A newer request makes the older ones stale: they stop at the next test and
// the newest one announces. Failures are recorded (lastFailure(), each
// participant's settled hook), never thrown into a task nobody awaits.
class AccountScopeCoordinator : public QObject
{
    Q_OBJECT
public:
    // `stores` switch in this order.
    AccountScopeCoordinator(std::shared_ptr<AuthGateway> auth, std::vector<std::shared_ptr<AccountScopedStore>> stores,
                            QObject *parent = nullptr);
    ~AccountScopeCoordinator() override;

    // Follows the gateway's session changes and requests the current session's scope.
    void start();

    // The session the coordinator follows (the gateway's current one).
    std::optional<AuthSession> session() const;
    // The scope the stores were last switched to by a switch that completed; none is "anonymous".
    const std::optional<QString> &currentScope() const { return _currentScope; }
    // A requested switch or join has not ended.
    bool isSwitching() const { return _state->pending > 0; }
    // The failure of the last switch that ended, null after a success.
    std::exception_ptr lastFailure() const { return _lastFailure; }

    // Requests a switch to the session's scope; completes when it has ended. Never fails.
    QCoro::Task<> requestScope(std::optional<AuthSession> session);

    // Adds a participant. It enters the current scope and settles, as after a
    // switch: with the switch in progress, or else at once. Cancelling the
    // subscription removes it.
    [[nodiscard]] Subscription join(AccountScopeParticipant participant);

    // Completes when no switch or join is pending, also those requested meanwhile.
    QCoro::Task<> settled() const;

Q_SIGNALS:
    // After the latest switch ended with every store in `scope`.
    void scopeChanged(const std::optional<QString> &scope);

private:
    struct ChainState
    {
        quint64 generation = 0; // of the latest switch request
        int pending = 0;        // steps in the chain that have not ended
        SharedTask<> tail;      // the latest step; never fails
    };

    // A step of the chain; end() marks it ended once, at the latest when it returns.
    struct Step
    {
        std::shared_ptr<ChainState> state;
        std::shared_ptr<bool> ended;
        void end();
    };

    QCoro::Task<> runSwitch(quint64 generation, SharedTask<> previous, Step step, AccountScopeChange change);
    QCoro::Task<> runJoin(SharedTask<> previous, Step step);
    // Enters the participants in `ids`, then those that join meanwhile (none
    // when `failure` is set); each one's outcome.
    QCoro::Task<std::map<quint64, std::exception_ptr>> enterAll(std::vector<quint64> ids, AccountScopeChange change,
                                                                std::exception_ptr failure);
    // Ends the step, then settles each participant with its outcome.
    void settleParticipants(Step &step, const AccountScopeChange &change,
                            const std::map<quint64, std::exception_ptr> &outcomes);
    struct Outcome
    {
        std::exception_ptr failure; // null on success
    };
    // Runs the participant's enter hook.
    QCoro::Task<Outcome> enter(quint64 id, AccountScopeChange change);
    // Runs `step` after the chain's tail and makes it the new tail.
    QCoro::Task<> enqueue(std::function<QCoro::Task<>(SharedTask<>, Step)> step);
    bool isLatest(quint64 generation) const { return generation == _state->generation; }
    const AccountScopeParticipant *participant(quint64 id) const;
    std::vector<quint64> participantIds() const;
    static QCoro::Task<> waitUntilSettled(std::shared_ptr<ChainState> state);

    std::shared_ptr<AuthGateway> _auth;
    std::vector<std::shared_ptr<AccountScopedStore>> _stores;
    std::map<quint64, AccountScopeParticipant> _participants;
    std::set<quint64> _joining; // not yet settled since they joined
    quint64 _nextParticipant = 0;
    std::shared_ptr<ChainState> _state = std::make_shared<ChainState>();
    std::optional<QString> _currentScope;
    std::optional<AuthSession> _currentSession;
    std::exception_ptr _lastFailure;
    bool _started = false;
};
