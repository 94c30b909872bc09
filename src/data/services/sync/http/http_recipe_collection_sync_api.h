#pragma once

#include "data/services/http/sync_http_transport.h"
#include "data/services/sync/http/favorite_sync_errors.h"
#include "domain/models/recipe_collection_sync.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <QUrl>

#include <chrono>
#include <memory>
#include <optional>

class AuthGateway;
class SyncRequestDiscipline;

// The recipe-collection endpoints of the account sync API: pages of remote
// collection and membership changes, batches of queued local operations, and
// the device registration. Every identifier that goes into a request is
// checked to be a UUID first. Fails with the FavoriteSyncException family, or
// a RangeError for a batch of the wrong size. Holds nothing between calls.
class HttpRecipeCollectionSyncApi
{
public:
    static constexpr std::chrono::seconds defaultTimeout{15};

    HttpRecipeCollectionSyncApi(QUrl apiBaseUrl, AuthGateway &gateway, std::unique_ptr<SyncHttpTransport> transport,
                                std::chrono::milliseconds timeout = defaultTimeout,
                                std::chrono::milliseconds deadline = defaultSyncRequestDeadline);
    ~HttpRecipeCollectionSyncApi();

    QCoro::Task<RecipeCollectionChangePage> pull(std::optional<QString> cursor, QString deviceId);
    QCoro::Task<QList<RecipeCollectionPushResult>> push(QString batchId, QString deviceId,
                                                       QList<PendingRecipeCollectionOperation> operations);
    QCoro::Task<> registerDevice(QString deviceId, QString platform);

    void close();

private:
    std::unique_ptr<SyncRequestDiscipline> _http;
};
