/*
 * Drives the collection sync client with a response taken from the input, either as a pull or as a
 * push of one membership operation. The request values are fixed and only the answer varies; a
 * PyrelloError ends the run normally.
 */
#include "fuzz_support.h"
#include "fuzz_target.h"

#include "data/services/auth/auth_gateway.h"
#include "data/services/sync/http/http_recipe_collection_sync_api.h"

// A collection and folder membership change page or push result as the server
// sends it, under one of the statuses the client maps.
PYRELLO_FUZZ_HARNESS(sync_collections)
{
    const FuzzCase fuzzCase = splitCase(input, 16);
    // Declared before api, which is built on a reference to it, so that api is destroyed first.
    const std::unique_ptr<AuthGateway> gateway = signedInGateway();
    const auto api = cannedClient<HttpRecipeCollectionSyncApi>(*gateway, fuzzCase);
    try {
        // Of every four selectors, the first two pull and the last two push.
        if (fuzzCase.selector % 4 < 2) {
            const std::optional<QString> cursor = std::nullopt;
            finishAtOnce(api->pull(cursor, fuzzDeviceId));
        } else {
            PendingRecipeCollectionOperation membership;
            membership.operationId = fuzzOperationId;
            membership.kind = RecipeCollectionOperationKind::SetMembership;
            membership.collectionId = QStringLiteral("1b2c3d4e-5f6a-4b7c-8d9e-0f1a2b3c4d5e");
            membership.recipeId = QStringLiteral("2c3d4e5f-6a7b-4c8d-9e0f-1a2b3c4d5e6f");
            membership.isMember = true;
            const QList<PendingRecipeCollectionOperation> operations{membership};
            finishAtOnce(api->push(fuzzBatchId, fuzzDeviceId, operations));
        }
    } catch (const PyrelloError &) {
    }
}
