#include "fuzz_support.h"
#include "fuzz_target.h"

#include "data/services/auth/auth_gateway.h"
#include "data/services/sync/http/http_recipe_collection_sync_api.h"


// A collection and folder membership change page or push result as the server
// sends it, under one of the statuses the client maps.
PYRELLO_FUZZ_HARNESS(sync_collections)
{
    const FuzzCase fuzzCase = splitCase(input, 16);
    const std::unique_ptr<AuthGateway> gateway = signedInGateway();
    HttpRecipeCollectionSyncApi api(
        QUrl(QStringLiteral("https://api.example.test")), *gateway,
        std::make_unique<CannedSyncTransport>(syncStatusFor(fuzzCase.selector), fuzzCase.rest));
    const QString deviceId = QStringLiteral("6f1c1f0e-3b7a-4c2d-9f4e-2a1b0c9d8e7f");
    try {
        if (fuzzCase.selector % 4 < 2) {
            const std::optional<QString> cursor = std::nullopt;
            finishAtOnce(api.pull(cursor, deviceId));
        } else {
            PendingRecipeCollectionOperation membership;
            membership.operationId = QStringLiteral("0d6e2c1a-5b4f-4e3d-8c2b-1a0f9e8d7c6b");
            membership.kind = RecipeCollectionOperationKind::SetMembership;
            membership.collectionId = QStringLiteral("1b2c3d4e-5f6a-4b7c-8d9e-0f1a2b3c4d5e");
            membership.recipeId = QStringLiteral("2c3d4e5f-6a7b-4c8d-9e0f-1a2b3c4d5e6f");
            membership.isMember = true;
            const QList<PendingRecipeCollectionOperation> operations{membership};
            const QString batchId = QStringLiteral("9a8b7c6d-5e4f-4a3b-8c2d-1e0f9a8b7c6d");
            finishAtOnce(api.push(batchId, deviceId, operations));
        }
    } catch (const PyrelloError &) {
    }
}
