#pragma once

#include "core/async.h"
#include "data/services/sync/recipe_collection_sync_service.h"
#include "domain/models/recipe_collection_sync.h"

#include <QString>

#include <memory>
#include <optional>

class DeviceIdentityRepository;
class HttpRecipeCollectionSyncApi;
class RecipeCollectionRepository;
class UuidSource;

// The recipe-collection sync engine: registers the scope's device (a refusal
// ends the run), pushes the collections queue in batches whose answers must
// match the sent operations one for one before anything is acknowledged, and
// pulls the server's changes from the stored cursor. Calls made while a run
// is going join it, whatever scope they name.
class RecipeCollectionSyncCoordinator final : public RecipeCollectionSyncService
{
public:
    RecipeCollectionSyncCoordinator(std::shared_ptr<RecipeCollectionRepository> store,
                                    std::shared_ptr<DeviceIdentityRepository> devices,
                                    std::unique_ptr<HttpRecipeCollectionSyncApi> api, std::shared_ptr<UuidSource> ids,
                                    QString platform);
    ~RecipeCollectionSyncCoordinator() override;

    bool isConfigured() const override { return true; }
    QCoro::Task<> synchronize(QString accountScopeKey) override;
    QCoro::Task<> dispose() override;

private:
    QCoro::Task<> run(QString accountScopeKey);
    QCoro::Task<std::optional<int>> sendBatch(QString deviceId, QList<PendingRecipeCollectionOperation> operations);

    std::shared_ptr<RecipeCollectionRepository> _store;
    std::shared_ptr<DeviceIdentityRepository> _devices;
    std::unique_ptr<HttpRecipeCollectionSyncApi> _api;
    std::shared_ptr<UuidSource> _ids;
    QString _platform;
    SharedTask<> _running;
};
