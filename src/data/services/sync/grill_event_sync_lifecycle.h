#pragma once

#include "core/subscription.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

class QObject;

// How a grill event sync run ended: everything went through, or a pulled
// change met a queued local one and waits for the user.
enum class GrillEventSyncResultKind { Synchronized, Conflict };

// What one grill event sync run did.
struct GrillEventSyncResult
{
    GrillEventSyncResultKind kind = GrillEventSyncResultKind::Synchronized;
    int pushed = 0;
    int pulled = 0;

    bool operator==(const GrillEventSyncResult &) const = default;
};

// Where the grill event sync stands, as the lifecycle publishes it.
enum class GrillEventSyncStatus {
    Disabled,       // no sync in this build, or signed out of a build without it
    SignedOut,      // sync is there, nobody is signed in
    Idle,           // signed in, no sync run since
    Synchronizing,  // a run is under way
    Synchronized,   // the last run went through
    Conflict,       // the last run left changes for the user to resolve
    Unavailable,    // the server could not be reached or answered 404/503
    DeviceRevoked,  // this installation's registration was revoked
    Forbidden,      // the server refused the account
    SignInRequired, // the server wants a new sign-in
    Failed,         // any other failure of a run or of a scope switch
};

// Keeps the grill event side of the app in step with the signed-in account
// and runs its syncs on request, one at a time.
class GrillEventSyncLifecycle
{
public:
    virtual ~GrillEventSyncLifecycle() = default;

    // True while a sync could run now: sync is configured and an account
    // scope is active.
    virtual bool canSync() const = 0;
    // Runs one sync of the active scope, or joins the one running; none when
    // no sync could run. A failed sync's error reaches the caller.
    virtual QCoro::Task<std::optional<GrillEventSyncResult>> syncNow() = 0;

    // Starts following the session; completes when its current scope is in place.
    virtual QCoro::Task<> initialize() { co_return; }
    // Stops for good; completes when nothing runs any more.
    virtual QCoro::Task<> dispose() { co_return; }

    virtual GrillEventSyncStatus status() const { return GrillEventSyncStatus::Disabled; }
    // Delivers each new status (never the same one twice in a row), at once,
    // while `context` lives and until cancelled.
    [[nodiscard]] virtual Subscription watchStatus(QObject *context, std::function<void(GrillEventSyncStatus)> onStatus)
    {
        (void)context;
        (void)onStatus;
        return {};
    }
};
