#pragma once

#include "core/async.h"
#include "data/services/sync/grill_event_sync_service.h"
#include "domain/models/grill_event_sync.h"

#include <QString>

#include <memory>
#include <optional>

class DeviceIdentityRepository;
class GrillEventSyncRepository;
class HttpGrillEventSyncApi;
class UuidSource;

// The grill event sync engine. A run registers the scope's device, pushes the
// queue in batches (each answer checked one for one, then acknowledged in one
// transaction), and pulls the server's changes. A batch the server refuses as
// a version conflict is set aside for the user's choice, the cursor is
// dropped and the pull starts from the beginning, so that every remote change
// of those events is seen; the run then ends as a conflict. While a run is
// going, a call for its scope joins it and a call for another scope waits for
// it to end first.
class GrillEventSyncCoordinator final : public GrillEventSyncService
{
public:
    GrillEventSyncCoordinator(std::shared_ptr<GrillEventSyncRepository> store,
                              std::shared_ptr<DeviceIdentityRepository> devices,
                              std::unique_ptr<HttpGrillEventSyncApi> api, std::shared_ptr<UuidSource> ids,
                              QString platform);
    ~GrillEventSyncCoordinator() override;

    bool isConfigured() const override { return true; }
    QCoro::Task<GrillEventSyncResult> synchronize(QString accountScopeKey) override;
    QCoro::Task<> dispose() override;

private:
    QCoro::Task<GrillEventSyncResult> run(QString accountScopeKey);
    QCoro::Task<std::optional<int>> sendBatch(QString deviceId, QList<PendingGrillEventOperation> operations);

    std::shared_ptr<GrillEventSyncRepository> _store;
    std::shared_ptr<DeviceIdentityRepository> _devices;
    std::unique_ptr<HttpGrillEventSyncApi> _api;
    std::shared_ptr<UuidSource> _ids;
    QString _platform;
    SharedTask<GrillEventSyncResult> _running;
    QString _runningScope;
};
