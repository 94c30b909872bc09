#pragma once

#include "core/async.h"
#include "data/services/sync/favorite_sync_service.h"
#include "domain/models/favorite_sync.h"

#include <QString>

#include <memory>
#include <optional>

class FavoriteRepository;
class HttpFavoriteSyncApi;
class UuidSource;

// The favorites sync engine over the favorites store's active scope. A run
// registers the scope's device (a 409 rotates the device id once and registers
// the new one), pushes the queue in batches whose answers must match the sent
// operations one for one and in order before anything is acknowledged, and
// pulls the server's changes from the stored cursor. A run that fails keeps
// what it finished; nothing is retried within a run. Calls made while a run
// is going join it.
class FavoriteSyncCoordinator final : public FavoriteSyncService
{
public:
    FavoriteSyncCoordinator(std::shared_ptr<FavoriteRepository> store, std::unique_ptr<HttpFavoriteSyncApi> api,
                            std::shared_ptr<UuidSource> ids, QString platform);
    ~FavoriteSyncCoordinator() override;

    bool isConfigured() const override { return true; }
    QCoro::Task<FavoriteSyncReport> synchronize() override;
    // Closes the client and waits for a running run to end.
    QCoro::Task<> dispose() override;

private:
    QCoro::Task<FavoriteSyncReport> run();
    QCoro::Task<QString> registerDevice();
    QCoro::Task<std::optional<int>> sendBatch(QString deviceId, QList<PendingFavoriteOperation> operations);

    std::shared_ptr<FavoriteRepository> _store;
    std::unique_ptr<HttpFavoriteSyncApi> _api;
    std::shared_ptr<UuidSource> _ids;
    QString _platform;
    SharedTask<FavoriteSyncReport> _running;
};
