/*
 * Turns collection sync calls into JSON requests and reads the answers back into domain values. A
 * pull asks for one page after a cursor, and a push sends a batch and returns the server's result
 * list in the order received. Both build the request before they suspend and read the answer
 * through the same reader afterwards, so the client has to outlive a task it has handed out.
 * Matching push results to what was sent is left to the caller. Failures raised through the shared
 * family come out as favorite sync errors.
 */
#include "data/services/sync/http/http_recipe_collection_sync_api.h"

#include "data/services/sync/http/sync_device_registration.h"
#include "data/services/http/sync_request_discipline.h"

namespace {

const SyncFamily &collectionFamily()
{
    // Built on the first call and kept for the rest of the program, so the returned reference
    // stays valid for every client made from it. The raise entry decides which exception classes
    // callers of this client have to catch.
    static const SyncFamily family{
        .timedOutPrefix = QStringLiteral("Recipe collection sync timed out: "),
        .networkErrorPrefix = QStringLiteral("Recipe collection sync network error: "),
        .failedPrefix = QStringLiteral("Recipe collection sync failed: "),
        .bodyTimedOutPrefix = QStringLiteral("Recipe collection sync response timed out: "),
        .bodyFailedPrefix = QStringLiteral("Recipe collection sync response failed: "),
        .tooLargeMessage = QStringLiteral("Recipe collection sync response is too large."),
        .httpFailedPrefix = QStringLiteral("Recipe collection sync failed with HTTP "),
        .blankTokenIsMissing = false,
        .raise = &throwFavoriteSyncError,
    };
    return family;
}

} // namespace

HttpRecipeCollectionSyncApi::HttpRecipeCollectionSyncApi(QUrl apiBaseUrl, AuthGateway &gateway,
                                                         std::unique_ptr<SyncHttpTransport> transport,
                                                         std::chrono::milliseconds timeout,
                                                         std::chrono::milliseconds deadline)
    : _http(std::make_unique<SyncRequestDiscipline>(collectionFamily(), std::move(apiBaseUrl), gateway,
                                                    std::move(transport), timeout, deadline))
{
}

// Defined here because the header only forward-declares SyncRequestDiscipline, and unique_ptr
// needs the complete type to delete it.
HttpRecipeCollectionSyncApi::~HttpRecipeCollectionSyncApi() = default;

QCoro::Task<RecipeCollectionChangePage> HttpRecipeCollectionSyncApi::pull(std::optional<QString> cursor,
                                                                          QString deviceId)
{
    const SyncJsonReader &read = _http->reader();
    read.validateUuid(deviceId, QStringLiteral("deviceId"));
    const QUrl url =
        _http->endpoint(QStringLiteral("/api/v1/sync/recipe-collections/changes"), syncPageQuery(deviceId, cursor));
    auto sending = _http->requestObject(QByteArrayLiteral("GET"), url);
    const SyncJson response = co_await std::move(sending);
    RecipeCollectionChangePage page;
    // Changes are appended in the order the server lists them. A change that cannot be read throws
    // out of the loop, so the caller gets no partly filled page.
    for (const SyncJson &entry : read.list(response, "changes")) {
        read.object(entry, "changes entry");
        RemoteRecipeCollectionChange change;
        change.kind = _http->kind(entry, &recipeCollectionChangeKindFromName,
                                  "kind must be a supported recipe collection change.");
        change.collectionId = read.uuid(entry, "collectionId");
        change.recipeId = read.optionalUuid(entry, "recipeId");
        change.name = read.optionalString(entry, "name");
        change.iconKey = read.optionalString(entry, "iconKey");
        // A missing flag counts as false, so the change cannot tell "not given" from "not the
        // default". The name and icon key, by contrast, stay optional.
        change.isDefault = read.optionalBoolean(entry, "isDefault").value_or(false);
        // The value is dropped because the change has no use for it here; the call only passes the
        // field through the reader.
        read.optionalBoolean(entry, "isMember");
        change.deleted = read.boolean(entry, "deleted");
        change.version = read.positiveInteger(entry, "version");
        change.changedAt = read.instant(entry, "changedAt");
        page.changes.append(std::move(change));
    }
    // The cursor is read on the last page too, since the coordinator stores it with the page's
    // changes as the start of the next pull.
    page.nextCursor = read.string(response, "nextCursor");
    page.hasMore = read.boolean(response, "hasMore");
    co_return page;
}

QCoro::Task<QList<RecipeCollectionPushResult>> HttpRecipeCollectionSyncApi::push(
    QString batchId, QString deviceId, QList<PendingRecipeCollectionOperation> operations)
{
    // Size and identifiers are checked before the request goes out, so one bad operation stops the
    // whole batch with nothing sent.
    SyncRequestDiscipline::checkBatchSize(operations.size());
    const SyncJsonReader &read = _http->reader();
    read.validateUuid(deviceId, QStringLiteral("deviceId"));
    read.validateUuid(batchId, QStringLiteral("batchId"));
    SyncJson sent = SyncJson::array();
    for (const PendingRecipeCollectionOperation &operation : operations) {
        read.validateUuid(operation.operationId, QStringLiteral("operationId"));
        read.validateUuid(operation.collectionId, QStringLiteral("collectionId"));
        if (operation.recipeId) {
            read.validateUuid(*operation.recipeId, QStringLiteral("recipeId"));
        }
        SyncJson item = SyncJson::object();
        item["operationId"] = operation.operationId.toStdString();
        item["kind"] = recipeCollectionOperationKindName(operation.kind).toStdString();
        item["collectionId"] = operation.collectionId.toStdString();
        // Unset optional fields are left out of the item instead of being sent as null. An
        // operation with only a name set yields operationId, kind, collectionId and name.
        if (operation.recipeId) {
            item["recipeId"] = operation.recipeId->toStdString();
        }
        if (operation.name) {
            item["name"] = operation.name->toStdString();
        }
        if (operation.iconKey) {
            item["iconKey"] = operation.iconKey->toStdString();
        }
        // Tests whether the flag is present, not its value: an explicit false is still sent, and
        // only an unset flag is omitted.
        if (operation.isDefault) {
            item["isDefault"] = *operation.isDefault;
        }
        if (operation.isMember) {
            item["isMember"] = *operation.isMember;
        }
        sent.push_back(std::move(item));
    }
    SyncJson request = SyncRequestDiscipline::pushBody(deviceId, batchId, std::move(sent));

    const QUrl url = _http->endpoint(QStringLiteral("/api/v1/sync/recipe-collections/push"));
    auto sending = _http->requestObject(QByteArrayLiteral("POST"), url, std::move(request));
    const SyncJson response = co_await std::move(sending);
    QList<RecipeCollectionPushResult> results;
    for (const SyncJson &entry : read.list(response, "results")) {
        read.object(entry, "results entry");
        RecipeCollectionPushResult result;
        result.operationId = read.uuid(entry, "operationId");
        result.kind = _http->kind(entry, &recipeCollectionOperationKindFromName,
                                  "kind must be a supported recipe collection operation.");
        result.collectionId = read.uuid(entry, "collectionId");
        result.recipeId = read.optionalUuid(entry, "recipeId");
        // Read for its check alone; the result carries no version, so callers learn an item's
        // version from a later pull.
        read.positiveInteger(entry, "version");
        results.append(std::move(result));
    }
    co_return results;
}

QCoro::Task<> HttpRecipeCollectionSyncApi::registerDevice(QString deviceId, QString platform)
{
    // Not a coroutine itself: it hands on the helper's task, which keeps a reference to the
    // request object owned by this client. The client must therefore live until that task has
    // ended.
    return registerCheckedDevice(*_http, std::move(deviceId), std::move(platform));
}

void HttpRecipeCollectionSyncApi::close()
{
    _http->close();
}
