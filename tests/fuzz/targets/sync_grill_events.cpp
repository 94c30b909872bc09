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
    HttpGrillEventSyncApi api(QUrl(QStringLiteral("https://api.example.test")), *gateway,
                              std::make_unique<CannedSyncTransport>(syncStatusFor(fuzzCase.selector), fuzzCase.rest));
    const QString deviceId = QStringLiteral("6f1c1f0e-3b7a-4c2d-9f4e-2a1b0c9d8e7f");
    try {
        if (fuzzCase.selector % 4 < 2) {
            const std::optional<QString> cursor = QStringLiteral("c1");
            finishAtOnce(api.pull(cursor, deviceId));
        } else {
            PendingGrillEventOperation deletion;
            deletion.operationId = QStringLiteral("0d6e2c1a-5b4f-4e3d-8c2b-1a0f9e8d7c6b");
            deletion.kind = GrillEventOperationKind::DeleteEvent;
            deletion.eventId = QStringLiteral("3d4e5f6a-7b8c-4d9e-8f0a-1b2c3d4e5f6a");
            deletion.expectedVersion = 2;
            const QList<PendingGrillEventOperation> operations{deletion};
            const QString batchId = QStringLiteral("9a8b7c6d-5e4f-4a3b-8c2d-1e0f9a8b7c6d");
            finishAtOnce(api.push(batchId, deviceId, operations));
        }
    } catch (const PyrelloError &) {
    }
}
