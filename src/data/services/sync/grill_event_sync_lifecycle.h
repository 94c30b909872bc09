#pragma once

#include <QCoro/QCoroTask>

#include <optional>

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
    virtual QCoro::Task<std::optional<GrillEventSyncResult>> synchronizeNow() = 0;
};

// The lifecycle of a build whose sync engines are not there: nothing can
// sync, so every change stays queued for a later pass.
class LocalOnlyGrillEventSyncLifecycle final : public GrillEventSyncLifecycle
{
public:
    bool canSync() const override { return false; }
    QCoro::Task<std::optional<GrillEventSyncResult>> synchronizeNow() override;
};
