/*
 * Speaks the favorites and device endpoints over one SyncRequestDiscipline. Methods that send data
 * build the JSON first; answers are then decoded field by field through the shared reader. A
 * malformed entry fails the whole call instead of being left out, so a caller gets a complete list
 * or an exception. Identifiers that go into a path are either encoded or checked as UUIDs first.
 */
#include "data/services/sync/http/http_favorite_sync_api.h"

#include "data/services/http/sync_request_discipline.h"

#include <QSet>

#include <algorithm>

namespace {

const SyncFamily &favoriteFamily()
{
    // Built on first use and kept until the program ends, so references to it stay valid. The
    // raise function is what turns failures of the shared request code into FavoriteSyncException
    // subclasses; the prefixes only set their wording.
    static const SyncFamily family{
        .timedOutPrefix = QStringLiteral("Favorite sync timed out: "),
        .networkErrorPrefix = QStringLiteral("Favorite sync network error: "),
        .failedPrefix = std::nullopt,
        .bodyTimedOutPrefix = QStringLiteral("Favorite sync response timed out: "),
        .bodyFailedPrefix = QStringLiteral("Favorite sync response failed: "),
        .tooLargeMessage = QStringLiteral("Sync response is too large."),
        .httpFailedPrefix = QStringLiteral("Favorite sync failed with HTTP "),
        .blankTokenIsMissing = true,
        .raise = &throwFavoriteSyncError,
    };
    return family;
}

} // namespace

HttpFavoriteSyncApi::HttpFavoriteSyncApi(QUrl apiBaseUrl, AuthGateway &gateway,
                                         std::unique_ptr<SyncHttpTransport> transport,
                                         std::chrono::milliseconds timeout, std::chrono::milliseconds deadline)
    : _http(std::make_unique<SyncRequestDiscipline>(favoriteFamily(), std::move(apiBaseUrl), gateway,
                                                    std::move(transport), timeout, deadline))
{
}

HttpFavoriteSyncApi::~HttpFavoriteSyncApi() = default;

QCoro::Task<FavoriteChangePage> HttpFavoriteSyncApi::getFavoriteChanges(std::optional<QString> cursor,
                                                                        QString deviceId)
{
    const QUrl url = _http->endpoint(QStringLiteral("/api/v1/sync/favorites/changes"), syncPageQuery(deviceId, cursor));
    auto sending = _http->requestObject(QByteArrayLiteral("GET"), url);
    const SyncJson response = co_await std::move(sending);
    const SyncJsonReader &read = _http->reader();
    // Refers into response, which therefore has to live until the loop is done.
    const SyncJson &changes = read.list(response, "changes");
    FavoriteChangePage page;
    // Read whatever hasMore says, so the last page also yields a cursor for the next pull.
    page.nextCursor = read.string(response, "nextCursor");
    page.changes.reserve(qsizetype(changes.size()));
    for (const SyncJson &entry : changes) {
        read.object(entry, "changes entry");
        RemoteFavoriteChange change;
        change.recipeId = read.string(entry, "recipeId");
        change.isFavorite = read.boolean(entry, "favorite");
        change.version = read.positiveInteger(entry, "version");
        change.changedAt = read.instant(entry, "changedAt");
        page.changes.append(std::move(change));
    }
    page.hasMore = read.boolean(response, "hasMore");
    co_return page;
}

QCoro::Task<QList<FavoritePushResult>> HttpFavoriteSyncApi::pushFavorites(QString batchId, QString deviceId,
                                                                          QList<PendingFavoriteOperation> operations)
{
    // Comes before any JSON is built or sent: an empty batch or one of 101 operations ends here
    // with a RangeError, which the caller meets when awaiting the task.
    SyncRequestDiscipline::checkBatchSize(operations.size());
    SyncJson sent = SyncJson::array();
    for (const PendingFavoriteOperation &operation : operations) {
        SyncJson item = SyncJson::object();
        item["operationId"] = operation.operationId.toStdString();
        item["recipeId"] = operation.recipeId.toStdString();
        item["favorite"] = operation.isFavorite;
        sent.push_back(std::move(item));
    }
    SyncJson request = SyncRequestDiscipline::pushBody(deviceId, batchId, std::move(sent));

    const QUrl url = _http->endpoint(QStringLiteral("/api/v1/sync/favorites/push"));
    auto sending = _http->requestObject(QByteArrayLiteral("POST"), url, std::move(request));
    const SyncJson response = co_await std::move(sending);
    const SyncJsonReader &read = _http->reader();
    QList<FavoritePushResult> results;
    // Entries are taken as answered; neither their number nor their order is compared with the
    // operations sent. The operationId is what ties a result to its operation.
    for (const SyncJson &entry : read.list(response, "results")) {
        read.object(entry, "results entry");
        FavoritePushResult result;
        result.operationId = read.string(entry, "operationId");
        result.recipeId = read.string(entry, "recipeId");
        result.isFavorite = read.boolean(entry, "favorite");
        // Checked but not kept: an entry without a valid version is refused, though the result has
        // no place for the number.
        read.positiveInteger(entry, "version");
        results.append(std::move(result));
    }
    co_return results;
}

QCoro::Task<> HttpFavoriteSyncApi::registerDevice(QString deviceId, QString platform)
{
    SyncJson request = SyncJson::object();
    request["platform"] = platform.toStdString();
    // Goes out as an explicit JSON null, not as a missing key.
    request["displayName"] = nullptr;
    // The identifier is ours (a random UUID) but is not checked here: encode
    // it, so no text of any form can change the path.
    const QUrl url = _http->endpoint(QStringLiteral("/api/v1/sync/devices/")
                                     + QString::fromLatin1(QUrl::toPercentEncoding(deviceId)));
    auto sending = _http->requestObject(QByteArrayLiteral("PUT"), url, std::move(request));
    const SyncJson response = co_await std::move(sending);
    // An exact, case-sensitive comparison: the same UUID answered in other letter case counts as a
    // different one.
    if (_http->reader().string(response, "deviceId") != deviceId) {
        _http->family().protocolError(QStringLiteral("Device registration returned a different deviceId."));
    }
}

QCoro::Task<QList<SyncDevice>> HttpFavoriteSyncApi::listDevices()
{
    const QUrl url = _http->endpoint(QStringLiteral("/api/v1/sync/devices"));
    auto sending = _http->requestObject(QByteArrayLiteral("GET"), url);
    const SyncJson response = co_await std::move(sending);
    const SyncJsonReader &read = _http->reader();
    QList<SyncDevice> devices;
    QSet<QString> seen;
    for (const SyncJson &entry : read.list(response, "devices")) {
        read.object(entry, "devices entry");
        SyncDevice device;
        device.deviceId = read.uuid(entry, "deviceId");
        // One repeated identifier rejects the whole list, so callers can use deviceId as a unique
        // key.
        if (seen.contains(device.deviceId)) {
            read.family().protocolError(QStringLiteral("Device list contains a duplicate deviceId."));
        }
        seen.insert(device.deviceId);
        // The key must be there even when there is no name. A missing key or a number is an error,
        // null leaves device.displayName as it was created, and a string is taken over. This test
        // also has to precede at(), which would throw the JSON library's own exception for a
        // missing key, outside the favorites family.
        if (!entry.contains("displayName")) {
            read.family().protocolError(QStringLiteral("displayName is required."));
        }
        const SyncJson &displayName = entry.at("displayName");
        if (displayName.is_string()) {
            device.displayName = QString::fromStdString(displayName.get<std::string>());
        } else if (!displayName.is_null()) {
            read.family().protocolError(QStringLiteral("displayName must be a string or null."));
        }
        device.platform = read.string(entry, "platform");
        device.createdAt = read.instant(entry, "createdAt");
        device.updatedAt = read.instant(entry, "updatedAt");
        devices.append(std::move(device));
    }
    // Stable, so devices with equal times keep the server's order: A at 10:00, B at 12:00 and C at
    // 10:00 come out as B, A, C.
    std::stable_sort(devices.begin(), devices.end(),
                     [](const SyncDevice &a, const SyncDevice &b) { return a.updatedAt > b.updatedAt; });
    co_return devices;
}

QCoro::Task<> HttpFavoriteSyncApi::revokeDevice(QString deviceId)
{
    // A checked UUID holds nothing but hex digits and hyphens, so it can join the path without the
    // encoding registerDevice() needs. A bad one fails before anything is sent.
    _http->reader().validateUuid(deviceId, QStringLiteral("deviceId"));
    const QUrl url = _http->endpoint(QStringLiteral("/api/v1/sync/devices/") + deviceId);
    // Nothing in the answer is read, so success is simply the absence of an exception; a 410
    // arrives as FavoriteSyncDeviceRevoked.
    auto sending = _http->sendJson(QByteArrayLiteral("DELETE"), url);
    co_await std::move(sending);
}

void HttpFavoriteSyncApi::close()
{
    _http->close();
}
