#include "fuzz_support.h"
#include "fuzz_target.h"

#include "data/services/auth/auth_gateway.h"
#include "data/services/sync/http/http_grill_event_sync_api.h"

// A grill event change page (with its embedded snapshots) or push result as
// the server sends it, under one of the statuses the client maps.
PYRELLO_FUZZ_HARNESS(sync_grill_events)
{
    const FuzzCase fuzzCase = splitCase(input, 16);
    const std::unique_ptr<AuthGateway> gateway = signedInGateway();
    const auto api = cannedClient<HttpGrillEventSyncApi>(*gateway, fuzzCase);
    try {
        if (fuzzCase.selector % 4 < 2) {
            const std::optional<QString> cursor = QStringLiteral("c1");
            finishAtOnce(api->pull(cursor, fuzzDeviceId));
        } else {
            PendingGrillEventOperation deletion;
            deletion.operationId = fuzzOperationId;
            deletion.kind = GrillEventOperationKind::DeleteEvent;
            deletion.eventId = QStringLiteral("3d4e5f6a-7b8c-4d9e-8f0a-1b2c3d4e5f6a");
            deletion.expectedVersion = 2;
            const QList<PendingGrillEventOperation> operations{deletion};
            finishAtOnce(api->push(fuzzBatchId, fuzzDeviceId, operations));
        }
    } catch (const PyrelloError &) {
    }
}
