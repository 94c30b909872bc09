#pragma once

#include "data/services/sync/grill_event_sync_lifecycle.h"

#include <QCoro/QCoroTask>
#include <QString>

// The grill event sync engine: one run for an account scope (the grill event
// store's active scope). Fails with the GrillEventSyncException family.
class GrillEventSyncService
{
public:
    virtual ~GrillEventSyncService() = default;

    // False only for the disabled service of a build without accounts.
    virtual bool isConfigured() const = 0;

    virtual QCoro::Task<GrillEventSyncResult> synchronize(QString accountScopeKey) = 0;

    virtual QCoro::Task<> dispose() = 0;
};

// The service of a build without accounts: every run is synchronized with
// nothing pushed or pulled.
class DisabledGrillEventSyncService final : public GrillEventSyncService
{
public:
    bool isConfigured() const override { return false; }
    QCoro::Task<GrillEventSyncResult> synchronize(QString accountScopeKey) override;
    QCoro::Task<> dispose() override;
};
