#pragma once

#include "data/services/http/sync_http_transport.h"
#include "data/services/sync/http/favorite_sync_errors.h"
#include "domain/models/favorite_sync.h"
#include "domain/models/sync_device.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <QUrl>

#include <chrono>
#include <memory>
#include <optional>

class AuthGateway;
class SyncRequestDiscipline;

// The favorites endpoints and the device endpoints of the account sync API
// (every area registers its installation here; the device management lists
// and revokes through it). Fails with the FavoriteSyncException family, or a
// RangeError for a batch of the wrong size. Holds nothing between calls.
class HttpFavoriteSyncApi
{
public:
    static constexpr std::chrono::seconds defaultTimeout{20};

    HttpFavoriteSyncApi(QUrl apiBaseUrl, AuthGateway &gateway, std::unique_ptr<SyncHttpTransport> transport,
                        std::chrono::milliseconds timeout = defaultTimeout,
                        std::chrono::milliseconds deadline = defaultSyncRequestDeadline);
    ~HttpFavoriteSyncApi();

    // One page of remote changes after `cursor` (none on the first pull).
    QCoro::Task<FavoriteChangePage> getFavoriteChanges(std::optional<QString> cursor, QString deviceId);
    // Sends 1 to 100 operations as one batch; one result per answered entry, in the server's order.
    QCoro::Task<QList<FavoritePushResult>> pushFavorites(QString batchId, QString deviceId,
                                                         QList<PendingFavoriteOperation> operations);
    // Registers (or re-registers) the installation; 409: the id is another account's.
    QCoro::Task<> registerDevice(QString deviceId, QString platform);
    // The account's installations, the latest update first.
    QCoro::Task<QList<SyncDevice>> listDevices();
    // Revokes one installation; 410: already revoked.
    QCoro::Task<> revokeDevice(QString deviceId);

    // Closes the HTTP client (the owner's disposal).
    void close();

private:
    std::unique_ptr<SyncRequestDiscipline> _http;
};
