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
    HttpFavoriteSyncApi api(QUrl(QStringLiteral("https://api.example.test")), *gateway,
                            std::make_unique<CannedSyncTransport>(syncStatusFor(fuzzCase.selector), fuzzCase.rest));
    const QString deviceId = QStringLiteral("6f1c1f0e-3b7a-4c2d-9f4e-2a1b0c9d8e7f");
    try {
        switch (fuzzCase.selector % 3) {
        case 0: {
            const std::optional<QString> cursor = QStringLiteral("c1");
            finishAtOnce(api.getFavoriteChanges(cursor, deviceId));
            break;
        }
        case 1: {
            const QList<PendingFavoriteOperation> operations{
                {QStringLiteral("0d6e2c1a-5b4f-4e3d-8c2b-1a0f9e8d7c6b"), QStringLiteral("recipe-1"), true}};
            const QString batchId = QStringLiteral("9a8b7c6d-5e4f-4a3b-8c2d-1e0f9a8b7c6d");
            finishAtOnce(api.pushFavorites(batchId, deviceId, operations));
            break;
        }
        default:
            finishAtOnce(api.listDevices());
            break;
        }
    } catch (const PyrelloError &) {
    }
}
