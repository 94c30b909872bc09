#pragma once

#include "core/async.h"
#include "core/subscription.h"
#include "data/services/sync/grill_event_sync_lifecycle.h"

#include <QObject>
#include <QString>

#include <exception>
#include <functional>
#include <memory>
#include <optional>

class AccountScopeCoordinator;
class AccountScopedGrillEventProgressRepository;
class GrillEventSyncService;
struct AccountScopeChange;

// What the controller works over. The account scope coordinator follows the
// session and switches the grill event store among the other scoped stores;
// the controller switches the progress store right after it.
struct GrillEventSyncLifecycleDependencies
{
    std::shared_ptr<AccountScopeCoordinator> accountScope;
    std::shared_ptr<AccountScopedGrillEventProgressRepository> progress;
    std::shared_ptr<GrillEventSyncService> sync;
    // Brings the active scope's event reminders in line with its stored
    // events; run after a sync that took changes from the server. Optional.
    std::function<QCoro::Task<>()> reconcileEventReminders;
};

// The grill event sync lifecycle: on every session change (a token renewal
// too) the grill event store and then the progress store take the session's
// scope, "anonymous" after a sign-out, and one sync of a signed-in scope
// follows. Syncs run one at a time, never across a switch: a switch waits for
// the running sync, and a sync asked for during a switch waits for it and runs
// in the new scope. Only the latest of several quick session changes takes
// effect. The status is published without repeats.
class GrillEventSyncLifecycleController final : public QObject, public GrillEventSyncLifecycle
{
    Q_OBJECT
public:
    explicit GrillEventSyncLifecycleController(GrillEventSyncLifecycleDependencies deps, QObject *parent = nullptr);
    ~GrillEventSyncLifecycleController() override;

    bool canSync() const override;
    // None after dispose, with no account scope or without a sync engine.
    // Waits for a switch under way; a switch that failed fails it, until a
    // later one succeeds.
    QCoro::Task<std::optional<GrillEventSyncResult>> syncNow() override;
    // Once: follows the session from now on and waits until the current scope is in place.
    QCoro::Task<> initialize() override;
    // Once: stops following the session, waits for the switch and the sync under way.
    QCoro::Task<> dispose() override;

    GrillEventSyncStatus status() const override { return _status; }
    [[nodiscard]] Subscription watchStatus(QObject *context,
                                           std::function<void(GrillEventSyncStatus)> onStatus) override;

    // The scope the stores are in, as far as this controller knows; none while signed out.
    const std::optional<QString> &activeScope() const { return _activeScope; }

Q_SIGNALS:
    void statusChanged(GrillEventSyncStatus status);

private:
    void publish(GrillEventSyncStatus status);
    QCoro::Task<> enterScope(AccountScopeChange change);
    void scopeSettled(const AccountScopeChange &change, std::exception_ptr failure);
    QCoro::Task<GrillEventSyncResult> runSync(QString scope);
    QCoro::Task<> waitForRunningSync() const;

    GrillEventSyncLifecycleDependencies _deps;
    GrillEventSyncStatus _status = GrillEventSyncStatus::Disabled;
    Subscription _participation;
    SharedTask<GrillEventSyncResult> _running;
    std::optional<QString> _activeScope;
    std::exception_ptr _switchFailure; // of the latest switch, until one succeeds
    quint64 _generation = 0;
    bool _initialized = false;
    bool _disposed = false;
};
