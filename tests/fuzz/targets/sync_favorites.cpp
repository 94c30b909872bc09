#include "fuzz_support.h"
#include "fuzz_target.h"

#include "data/services/auth/auth_gateway.h"
#include "data/services/sync/http/http_favorite_sync_api.h"

// A favorites change page, push result or device list as the server sends it,
// under one of the statuses the client maps.
PYRELLO_FUZZ_HARNESS(sync_favorites)
{
    const FuzzCase fuzzCase = splitCase(input, 24);
    const std::unique_ptr<AuthGateway> gateway = signedInGateway();
    const auto api = cannedClient<HttpFavoriteSyncApi>(*gateway, fuzzCase);
    try {
        switch (fuzzCase.selector % 3) {
        case 0: {
            const std::optional<QString> cursor = QStringLiteral("c1");
            finishAtOnce(api->getFavoriteChanges(cursor, fuzzDeviceId));
            break;
        }
        case 1: {
            const QList<PendingFavoriteOperation> operations{
                {fuzzOperationId, QStringLiteral("recipe-1"), true}};
            finishAtOnce(api->pushFavorites(fuzzBatchId, fuzzDeviceId, operations));
            break;
        }
        default:
            finishAtOnce(api->listDevices());
            break;
        }
    } catch (const PyrelloError &) {
    }
}
